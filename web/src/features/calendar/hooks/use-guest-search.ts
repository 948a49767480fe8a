// Contact suggestions for the guest field: asked 200 ms after the last
// keystroke once two characters are typed; a failed search keeps the list.
import { useEffect, useState } from 'react';
import type { Clock } from '../../../lib/clock';
import { searchGuestContacts, type GuestContact } from '../api/contacts';

export const SEARCH_DELAY_MS = 200;
export const SEARCH_MIN_LENGTH = 2;

export function useGuestSearch(text: string, clock: Clock) {
  const [suggestions, setSuggestions] = useState<readonly GuestContact[]>([]);
  const query = text.trim();
  useEffect(() => {
    if (query.length < SEARCH_MIN_LENGTH) return;
    let live = true;
    const timer = clock.setTimeout(() => {
      searchGuestContacts(query).then(
        (found) => {
          if (live) setSuggestions(found);
        },
        () => {
          // A failed search leaves the suggestions as they were.
        },
      );
    }, SEARCH_DELAY_MS);
    return () => {
      live = false;
      clock.clearTimeout(timer);
    };
  }, [query, clock]);
  return { suggestions, clear: () => setSuggestions([]) };
}

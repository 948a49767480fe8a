// The link index of one Markdown view: the knowledge listing read once when
// the view is shown, only while it is interactive.
import { useCallback, useEffect, useState } from 'react';
import { api } from '../cloud/api';
import { ENTRY_LIST_LIMIT } from '../knowledge-mirror/records';
import { buildLinkIndex, EMPTY_LINK_INDEX, resolveWikilink, type LinkIndex } from './wikilinks';

export type LinkResolver = (name: string) => string | null;

export type ListEntries = () => Promise<unknown>;

const listEntries: ListEntries = () => api.knowledge.list({ limit: ENTRY_LIST_LIMIT });

/** A resolver from a wikilink's name to an entry id; resolves nothing until (or unless) the listing arrives. */
export function useLinkResolver(interactive: boolean, list: ListEntries = listEntries): LinkResolver {
  const [index, setIndex] = useState<LinkIndex>(EMPTY_LINK_INDEX);
  useEffect(() => {
    if (!interactive) return;
    let live = true;
    list().then(
      (answer) => live && setIndex(buildLinkIndex(answer)),
      () => live && setIndex(EMPTY_LINK_INDEX),
    );
    return () => {
      live = false;
    };
  }, [interactive, list]);
  const current = interactive ? index : EMPTY_LINK_INDEX;
  return useCallback((name: string) => resolveWikilink(current, name), [current]);
}

// The organisation's contacts: a list read 300 ms after the search or the type
// last changed, type chips with totals, and a contact's detail beside the list
// or, in a narrow window, in its place.
import { useEffect, useState } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { useWindowWidth } from '../../../lib/page/window-width';
import { useContactCounts, useContacts } from '../api/contacts';
import {
  CONTACT_CHIPS,
  CONTACTS_LOAD_DELAY_MS,
  CONTACTS_SIDE_BY_SIDE_WIDTH,
  contactTypeColor,
  type ContactChip,
} from '../hooks/contact-rules';
import { displayName } from '../hooks/pm-format';
import type { PmContact } from '../hooks/pm-records';
import { ContactDetailPane } from './contact-detail';
import { PmBack, PmChip, PmHeader, PmNote, PmSearch, PmTag } from './pm-kit';

export function ContactsView({ clock = systemClock }: { readonly clock?: Clock }) {
  const sideBySide = useWindowWidth() >= CONTACTS_SIDE_BY_SIDE_WIDTH;
  const [search, setSearch] = useState('');
  const [type, setType] = useState<ContactChip>('all');
  // What the list was last asked for; null until the first load is due.
  const [asked, setAsked] = useState<{ search: string; type: ContactChip } | null>(null);
  const [selected, setSelected] = useState<PmContact | null>(null);
  const counts = useContactCounts();
  const list = useContacts(asked?.search ?? '', asked?.type ?? 'all', asked !== null);

  useEffect(() => {
    const timer = clock.setTimeout(() => setAsked({ search, type }), CONTACTS_LOAD_DELAY_MS);
    return () => clock.clearTimeout(timer);
  }, [clock, search, type]);

  const loading = asked === null || list.isPending;
  const listPane = (
    <div className="flex min-w-0 flex-1 flex-col gap-3">
      <PmHeader title="Contacts">
        {list.data?.total !== undefined && !loading && (
          <span className="text-sm" style={{ color: palette.muted }}>{`${list.data.total} total`}</span>
        )}
      </PmHeader>
      <PmSearch value={search} onChange={setSearch} placeholder="Search name, phone, email..." />
      <div role="group" aria-label="Contact types" className="flex flex-wrap gap-2">
        {CONTACT_CHIPS.map((chip) => (
          <PmChip
            key={chip}
            label={chip}
            count={counts.data?.[chip]}
            color={contactTypeColor(chip)}
            chosen={type === chip}
            onClick={() => setType(chip)}
          />
        ))}
      </div>
      {loading ? (
        <PmNote>Loading...</PmNote>
      ) : list.isError ? (
        <PmNote failure>Couldn&apos;t load contacts.</PmNote>
      ) : list.data.contacts.length === 0 ? (
        <PmNote>{search ? 'No contacts match your search' : 'No contacts yet. Sync PropertyWare to populate.'}</PmNote>
      ) : (
        <ul aria-label="Contacts" className="flex flex-col gap-1">
          {list.data.contacts.map((contact) => (
            <li key={contact.id}>
              <ContactRow
                contact={contact}
                chosen={selected?.id === contact.id}
                onChoose={() => setSelected(contact)}
              />
            </li>
          ))}
        </ul>
      )}
    </div>
  );

  if (!sideBySide) {
    return (
      <div className="flex h-full flex-col gap-3 overflow-y-auto p-4">
        {selected ? (
          <>
            <PmBack label="Contacts" onClick={() => setSelected(null)} />
            <ContactDetailPane key={selected.id} contact={selected} />
          </>
        ) : (
          listPane
        )}
      </div>
    );
  }
  return (
    <div className="flex h-full gap-5 overflow-hidden p-6">
      <div className="flex w-[40%] max-w-md min-w-64 flex-col overflow-y-auto [scrollbar-width:thin]">{listPane}</div>
      <aside
        aria-label="Contact"
        className="flex min-w-0 flex-1 flex-col overflow-y-auto rounded-lg p-5 [scrollbar-width:thin]"
        style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
      >
        {selected ? <ContactDetailPane key={selected.id} contact={selected} /> : <PmNote>Select a contact</PmNote>}
      </aside>
    </div>
  );
}

function ContactRow({
  contact: c,
  chosen,
  onChoose,
}: {
  readonly contact: PmContact;
  readonly chosen: boolean;
  readonly onChoose: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onChoose}
      className="flex w-full flex-col gap-0.5 rounded-lg px-3 py-2 text-left hover:bg-white/5"
      style={{ background: chosen ? palette.surface : undefined, border: `1px solid ${palette.border}` }}
    >
      <span className="flex items-center gap-2">
        {c.contact_type && <PmTag color={contactTypeColor(c.contact_type)}>{c.contact_type}</PmTag>}
        <span className="truncate text-sm font-medium" style={{ color: palette.heading }}>
          {displayName(c.name)}
        </span>
      </span>
      <span className="flex flex-wrap gap-3 text-xs" style={{ color: palette.muted }}>
        {c.phone && <span>{c.phone}</span>}
        {c.email && <span>{c.email}</span>}
      </span>
    </button>
  );
}

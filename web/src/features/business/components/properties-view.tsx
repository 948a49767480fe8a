// The organisation's properties: chips with the cloud's counts, a search, and
// each property's detail in place of the list, which stays as it was.
import { useState } from 'react';
import { Building2 } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { useProperties } from '../api/properties';
import { PROPERTY_CHIPS, rowFacts, shownProperties, statusPill, type PropertyChip } from '../hooks/property-rules';
import type { PropertySummary } from '../hooks/pm-records';
import { PropertyDetailView } from './property-detail';
import { PmChip, PmHeader, PmNote, PmPage, PmSearch, PmTag } from './pm-kit';

export function PropertiesView() {
  const list = useProperties();
  const [chip, setChip] = useState<PropertyChip>('all');
  const [search, setSearch] = useState('');
  const [openId, setOpenId] = useState<string | null>(null);

  if (openId !== null) {
    return <PropertyDetailView key={openId} id={openId} onBack={() => setOpenId(null)} onOpen={setOpenId} />;
  }
  const counts = list.data?.counts ?? null;
  const rows = shownProperties(list.data?.properties ?? [], chip, search);
  return (
    <PmPage>
      <PmHeader title="Properties" />
      <div className="flex flex-wrap items-center gap-2">
        <PmSearch value={search} onChange={setSearch} placeholder="Search properties..." />
        {PROPERTY_CHIPS.map((c) => (
          <PmChip
            key={c.key}
            label={c.label}
            count={counts?.[c.key]}
            color={c.color}
            chosen={chip === c.key}
            onClick={() => setChip(c.key)}
          />
        ))}
      </div>
      {list.isPending ? (
        <PmNote>Loading...</PmNote>
      ) : list.isError ? (
        <PmNote failure>Couldn&apos;t load properties.</PmNote>
      ) : rows.length === 0 ? (
        <PmNote>
          {search ? 'No properties match your search' : 'No properties found. Sync your PMS to get started.'}
        </PmNote>
      ) : (
        <ul aria-label="Properties" className="flex flex-col gap-2">
          {rows.map((p) => (
            <li key={p.id}>
              <PropertyRow property={p} onOpen={() => setOpenId(p.id)} />
            </li>
          ))}
        </ul>
      )}
    </PmPage>
  );
}

function PropertyRow({ property: p, onOpen }: { readonly property: PropertySummary; readonly onOpen: () => void }) {
  const pill = statusPill(p.status);
  return (
    <button
      type="button"
      onClick={onOpen}
      className="flex w-full items-center gap-3 rounded-lg px-4 py-3 text-left hover:bg-white/5"
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
    >
      <Building2 size={18} aria-hidden style={{ color: palette.muted }} />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-sm font-medium" style={{ color: palette.heading }}>
          {p.name}
        </span>
        <span className="truncate text-xs" style={{ color: palette.muted }}>
          {p.address}
        </span>
      </span>
      <PmTag color={pill.color}>{pill.label}</PmTag>
      <span className="flex gap-3 text-xs" style={{ color: palette.secondary }}>
        {p.property_type && <span>{p.property_type}</span>}
        {rowFacts(p).map((fact) => (
          <span key={fact}>{fact}</span>
        ))}
      </span>
    </button>
  );
}

// The organisation's leases: status chips counted here, a search over the
// tenant, the property and the contact details, and the leases ending soon.
import { useState } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { businessPalette as colors, palette } from '../../../lib/kit';
import { useLeases } from '../api/leases';
import {
  isExpiring,
  LEASE_CHIPS,
  leaseCounts,
  leaseStatusColor,
  shownLeases,
  type LeaseChip,
} from '../hooks/lease-rules';
import { money } from '../hooks/pm-format';
import type { PmLease } from '../hooks/pm-records';
import { PmChip, PmHeader, PmNote, PmPage, PmSearch, PmTag } from './pm-kit';
import { Spinner } from './spinner';

export function LeasesView({ clock = systemClock }: { readonly clock?: Clock }) {
  const leases = useLeases();
  const [chip, setChip] = useState<LeaseChip>('active');
  const [search, setSearch] = useState('');
  if (leases.isPending) {
    return (
      <PmPage>
        <Spinner size={32} />
      </PmPage>
    );
  }
  const all = leases.data ?? [];
  const counts = leaseCounts(all);
  const rows = shownLeases(all, chip, search);
  const now = clock.now();
  return (
    <PmPage>
      <PmHeader title="Leases">
        <span className="text-sm" style={{ color: palette.muted }}>{`${rows.length} leases`}</span>
      </PmHeader>
      <div className="flex flex-wrap items-center gap-2">
        <PmSearch value={search} onChange={setSearch} placeholder="Search tenant, property, email, phone..." />
        {LEASE_CHIPS.map((c) => (
          <PmChip
            key={c.key}
            label={c.label}
            count={counts[c.key]}
            color={c.color}
            chosen={chip === c.key}
            onClick={() => setChip(c.key)}
          />
        ))}
      </div>
      {leases.isError ? (
        <PmNote failure>Couldn&apos;t load leases.</PmNote>
      ) : rows.length === 0 ? (
        <PmNote>{search ? 'No leases match your search' : 'No leases found'}</PmNote>
      ) : (
        <ul aria-label="Leases" className="flex flex-col gap-2">
          {rows.map((lease) => (
            <li key={lease.id}>
              <LeaseRow lease={lease} expiring={isExpiring(lease, now)} />
            </li>
          ))}
        </ul>
      )}
    </PmPage>
  );
}

function LeaseRow({ lease: l, expiring }: { readonly lease: PmLease; readonly expiring: boolean }) {
  return (
    <div
      className="grid grid-cols-[1fr_1fr_auto] items-center gap-4 rounded-lg px-4 py-3 text-sm"
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
    >
      <span className="flex min-w-0 flex-col">
        <span className="truncate font-medium" style={{ color: palette.heading }}>
          {l.resident_name}
        </span>
        <span className="truncate text-xs" style={{ color: palette.muted }}>
          {l.email}
        </span>
      </span>
      <span className="flex min-w-0 flex-col">
        <span className="truncate" style={{ color: palette.body }}>
          {l.property_name}
        </span>
        <span className="truncate text-xs" style={{ color: palette.muted }}>
          {l.property_address}
        </span>
      </span>
      <span className="flex flex-col items-end gap-1">
        <span className="flex items-center gap-1.5">
          {l.status && <PmTag color={leaseStatusColor(l.status)}>{l.status}</PmTag>}
          {expiring && <PmTag color={colors.amber}>Expiring</PmTag>}
        </span>
        <span style={{ color: palette.heading }}>
          {`${money(l.rent_amount)}/mo`}
          {(l.balance ?? 0) > 0 && <span style={{ color: colors.red }}>{` · ${money(l.balance)} owed`}</span>}
        </span>
        <span className="text-xs" style={{ color: palette.muted }}>
          {`${l.start_date ?? ''} → ${l.end_date || 'M2M'}`}
        </span>
      </span>
    </div>
  );
}

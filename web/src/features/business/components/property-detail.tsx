// One property: header, figures strip, and its sections in a fixed order, each
// shown only with content (Financials and Specs & Location always).
import { businessPalette as colors, palette } from '../../../lib/kit';
import { useProperty } from '../api/properties';
import { money, shortDate } from '../hooks/pm-format';
import type { PortfolioProperty, PropertyDetail } from '../hooks/pm-records';
import {
  addressLine,
  figures,
  financialRows,
  policyRows,
  priorityColor,
  specRows,
  statusPill,
  unitFacts,
  unitRent,
  vacantUnitCount,
} from '../hooks/property-rules';
import { BrokenLines } from './broken-lines';
import { ContactCard } from './contact-card';
import { PmBack, PmCard, PmNote, PmPage, PmRows, PmSection, PmTag } from './pm-kit';

export function PropertyDetailView({
  id,
  onBack,
  onOpen,
}: {
  readonly id: string;
  readonly onBack: () => void;
  /** Opens another property in place of this one. */
  readonly onOpen: (id: string) => void;
}) {
  const detail = useProperty(id);
  const property = detail.data ?? null;
  return (
    <PmPage>
      <PmBack onClick={onBack} />
      {detail.isPending ? (
        <PmNote>Loading...</PmNote>
      ) : property === null ? (
        <PmNote>Property not found.</PmNote>
      ) : (
        <PropertyBody property={property} onOpen={onOpen} />
      )}
    </PmPage>
  );
}

function PropertyBody({
  property: d,
  onOpen,
}: {
  readonly property: PropertyDetail;
  readonly onOpen: (id: string) => void;
}) {
  const vacant = vacantUnitCount(d);
  const tag = statusPill(d.status);
  const policies = policyRows(d);
  return (
    <>
      <header className="flex flex-col gap-1">
        <div className="flex flex-wrap items-center gap-2">
          <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
            {d.name}
          </h1>
          {d.status && <PmTag color={tag.color}>{d.status}</PmTag>}
          {vacant > 0 && (
            <span className="text-xs" style={{ color: colors.red }}>
              {`${vacant} vacant`}
            </span>
          )}
        </div>
        <p className="text-sm" style={{ color: palette.muted }}>
          {addressLine(d)}
        </p>
      </header>
      <ul aria-label="Figures" className="flex flex-wrap gap-3">
        {figures(d).map((f) => (
          <li
            key={f.label}
            className="flex min-w-24 flex-col rounded-lg px-3 py-2"
            style={{ background: palette.surface }}
          >
            <span className="text-lg font-semibold" style={{ color: f.color }}>
              {f.value}
            </span>
            <span className="text-xs" style={{ color: palette.muted }}>
              {f.label}
            </span>
          </li>
        ))}
      </ul>
      {d.owner && (
        <PmSection title="Property Owner">
          <ContactCard
            name={d.owner.name}
            badge="owner"
            badgeColor={colors.blue}
            phone={d.owner.phone}
            email={d.owner.email}
          >
            {d.owner.address && <span style={{ color: palette.muted }}>{d.owner.address}</span>}
          </ContactCard>
          {d.owner_portfolio.length > 0 && (
            <>
              <h3 className="text-xs" style={{ color: palette.secondary }}>
                {`Portfolio (${d.owner_portfolio.length + 1} properties)`}
              </h3>
              <div className="grid grid-cols-[repeat(auto-fill,minmax(220px,1fr))] gap-2">
                {d.owner_portfolio.map((p) => (
                  <PortfolioCard key={p.id} property={p} onOpen={() => onOpen(p.id)} />
                ))}
              </div>
            </>
          )}
        </PmSection>
      )}
      {d.tenants.length > 0 && (
        <PmSection title={`Residents (${d.tenants.length})`}>
          {d.tenants.map((t) => (
            <ContactCard
              key={t.id}
              name={t.name}
              badge={t.lease.status}
              badgeColor={t.lease.status === 'active' ? colors.green : colors.muted}
              phone={t.phone}
              email={t.email}
            >
              <span className="flex flex-wrap gap-2" style={{ color: palette.secondary }}>
                <span>{`${money(t.lease.rent_amount)}/mo`}</span>
                {t.lease.lease_type && <span>{t.lease.lease_type}</span>}
                {t.lease.end_date && <span>{`Ends ${shortDate(t.lease.end_date)}`}</span>}
                {(t.balance ?? 0) > 0 && <span style={{ color: colors.red }}>{`Balance: ${money(t.balance)}`}</span>}
              </span>
            </ContactCard>
          ))}
        </PmSection>
      )}
      {d.prospects.length > 0 && (
        <PmSection title={`Prospects (${d.prospects.length})`}>
          {d.prospects.map((p) => (
            <ContactCard
              key={p.id}
              name={p.name}
              badge={p.status}
              badgeColor={colors.amber}
              phone={p.phone}
              email={p.email}
            >
              {(p.source || p.move_in_date) && (
                <span className="flex flex-wrap gap-2" style={{ color: palette.secondary }}>
                  {p.source && <span>{`via ${p.source}`}</span>}
                  {p.move_in_date && <span>{`Move-in: ${shortDate(p.move_in_date)}`}</span>}
                </span>
              )}
            </ContactCard>
          ))}
        </PmSection>
      )}
      {d.active_work_orders.length > 0 && (
        <PmSection title={`Work Orders (${d.active_work_orders.length})`}>
          {d.active_work_orders.map((w) => (
            <PmCard key={w.id}>
              <span className="font-medium" style={{ color: palette.heading }}>
                {w.title}
              </span>
              {w.description && <span style={{ color: palette.secondary }}>{w.description}</span>}
              <span className="flex flex-wrap items-center gap-2 text-xs">
                {w.priority && <PmTag color={priorityColor(w.priority)}>{w.priority}</PmTag>}
                {w.status && <span style={{ color: palette.secondary }}>{w.status}</span>}
                {w.created_at && <span style={{ color: palette.muted }}>{shortDate(w.created_at)}</span>}
              </span>
            </PmCard>
          ))}
        </PmSection>
      )}
      {d.units.length > 0 && (
        <PmSection title={`Units (${d.units.length})`}>
          <div className="grid grid-cols-[repeat(auto-fill,minmax(200px,1fr))] gap-2">
            {d.units.map((u) => {
              const rent = unitRent(u);
              return (
                <PmCard key={u.id}>
                  <span className="flex items-center gap-2">
                    <span className="font-medium" style={{ color: palette.heading }}>
                      {u.unit_number}
                    </span>
                    {u.status && <PmTag color={statusPill(u.status).color}>{u.status}</PmTag>}
                  </span>
                  <span className="flex gap-2 text-xs" style={{ color: palette.secondary }}>
                    {unitFacts(u).map((fact) => (
                      <span key={fact}>{fact}</span>
                    ))}
                  </span>
                  {rent && <span style={{ color: colors.green }}>{rent}</span>}
                </PmCard>
              );
            })}
          </div>
        </PmSection>
      )}
      <PmSection title="Financials">
        <PmRows rows={financialRows(d)} />
      </PmSection>
      <PmSection title="Specs & Location">
        <PmRows rows={specRows(d)} />
      </PmSection>
      {policies && (
        <PmSection title="Policies">
          <PmRows rows={policies} />
        </PmSection>
      )}
      {d.amenities.length > 0 && (
        <PmSection title="Amenities">
          <div className="flex flex-wrap gap-1.5">
            {d.amenities.map((a, index) => (
              <PmTag key={index} color={palette.secondary}>
                {a.name || a.code}
              </PmTag>
            ))}
          </div>
        </PmSection>
      )}
      {d.marketing.description && (
        <PmSection title="Description">
          <p className="text-sm" style={{ color: palette.body }}>
            <BrokenLines text={d.marketing.description} />
          </p>
        </PmSection>
      )}
    </>
  );
}

/** A compact property: used by owner portfolios here and in the contacts view. */
export function PortfolioCard({
  property: p,
  onOpen,
  statusText,
  rent,
}: {
  readonly property: PortfolioProperty;
  readonly onOpen?: () => void;
  /** The status line; by default "Vacant" with vacant units, else "Occupied". */
  readonly statusText?: string;
  readonly rent?: string | null;
}) {
  const status = statusText ?? ((p.vacant_units ?? 0) > 0 ? 'Vacant' : 'Occupied');
  return (
    <PmCard onClick={onOpen} label={onOpen ? `${p.name ?? ''} View in Properties` : undefined}>
      <span className="flex items-center justify-between gap-2">
        <span className="truncate font-medium" style={{ color: palette.heading }}>
          {p.name}
        </span>
        <span className="text-xs" style={{ color: status === 'Vacant' ? colors.red : colors.green }}>
          {status}
        </span>
      </span>
      {p.address && (
        <span className="truncate text-xs" style={{ color: palette.muted }}>
          {p.address}
        </span>
      )}
      <span className="flex flex-wrap gap-2 text-xs" style={{ color: palette.secondary }}>
        {p.unit_count !== undefined && <span>{`${p.unit_count} units`}</span>}
        {p.property_type && <span>{p.property_type}</span>}
        {rent && <span style={{ color: colors.green }}>{rent}</span>}
      </span>
      {onOpen && (
        <span className="text-xs" style={{ color: colors.warm }}>
          View in Properties
        </span>
      )}
    </PmCard>
  );
}

// One contact: the header with its hand-offs to calls and texts, the body of
// its type, and the communication timeline.
import { Mail, MessageSquare, Phone } from 'lucide-react';
import { businessPalette as colors, palette, withAlpha } from '../../../lib/kit';
import { requestNavigation } from '../../../lib/page/navigate';
import { hasDetail, useContactDetail, type ContactDetail } from '../api/contacts';
import { contactTypeColor } from '../hooks/contact-rules';
import { contactHref, displayName, initialOf, money, shortDate } from '../hooks/pm-format';
import type { OwnerDetail, PmContact, ProspectDetail, TenantDetail } from '../hooks/pm-records';
import { leaseStatusColor } from '../hooks/lease-rules';
import { PmCard, PmNote, PmRows, PmSection, PmTag } from './pm-kit';
import { PortfolioCard } from './property-detail';

function handOff(contact: PmContact, commsTab: 'phone' | 'sms') {
  requestNavigation({
    nav: 'communications',
    commsTab,
    commsNumber: contact.phone ?? '',
    commsName: contact.name?.trim() ?? '',
  });
}

export function ContactDetailPane({ contact: c }: { readonly contact: PmContact }) {
  const detail = useContactDetail(c.contact_type, c.id);
  const action = 'flex items-center gap-1.5 rounded-lg border px-3 py-1.5 text-sm hover:bg-white/5';
  const actionStyle = { borderColor: palette.border2, color: palette.body };
  const color = contactTypeColor(c.contact_type);
  return (
    <div className="flex flex-col gap-5">
      <header className="flex items-start gap-3">
        <span
          aria-hidden
          className="flex size-12 shrink-0 items-center justify-center rounded-full text-lg font-semibold"
          style={{ background: withAlpha(color, 0.18), color }}
        >
          {initialOf(c.name)}
        </span>
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          <h2 className="text-lg font-semibold" style={{ color: palette.heading }}>
            {displayName(c.name)}
          </h2>
          <span className="flex flex-wrap items-center gap-2 text-sm" style={{ color: palette.secondary }}>
            {c.contact_type && <PmTag color={color}>{c.contact_type}</PmTag>}
            {c.phone && <span>{c.phone}</span>}
            {c.email && <span>{c.email}</span>}
          </span>
          <div className="mt-2 flex flex-wrap gap-2">
            {c.phone && (
              <button type="button" className={action} style={actionStyle} onClick={() => handOff(c, 'phone')}>
                <Phone size={14} aria-hidden /> Call
              </button>
            )}
            {c.phone && (
              <button type="button" className={action} style={actionStyle} onClick={() => handOff(c, 'sms')}>
                <MessageSquare size={14} aria-hidden /> Text
              </button>
            )}
            {c.email && (
              <a className={action} style={actionStyle} href={contactHref('mailto', c.email)}>
                <Mail size={14} aria-hidden /> Email
              </a>
            )}
          </div>
        </div>
      </header>
      {hasDetail(c.contact_type) &&
        (detail.isPending ? (
          <PmNote>Loading...</PmNote>
        ) : detail.data ? (
          <DetailBody detail={detail.data} />
        ) : (
          <PmNote>Failed to load details</PmNote>
        ))}
      <PmSection title="Communication Timeline">
        <p className="text-sm" style={{ color: palette.muted }}>
          No communication history found.
        </p>
      </PmSection>
    </div>
  );
}

function DetailBody({ detail }: { readonly detail: ContactDetail }) {
  switch (detail.type) {
    case 'owner':
      return <OwnerBody detail={detail.detail} />;
    case 'prospect':
      return <ProspectBody detail={detail.detail} />;
    case 'tenant':
      return <TenantBody detail={detail.detail} />;
  }
}

function Figure({ label, value, color }: { readonly label: string; readonly value: string; readonly color: string }) {
  return (
    <div className="flex flex-col rounded-lg px-3 py-2" style={{ background: palette.surface }}>
      <span className="text-lg font-semibold" style={{ color }}>
        {value}
      </span>
      <span className="text-xs" style={{ color: palette.muted }}>
        {label}
      </span>
    </div>
  );
}

const shown = (value: number | undefined) => (value === undefined ? '—' : String(value));

function OwnerBody({ detail: { portfolio } }: { readonly detail: OwnerDetail }) {
  return (
    <PmSection title="Portfolio">
      <span className="text-sm" style={{ color: palette.secondary }}>
        {shown(portfolio.total_properties)}
      </span>
      <div className="grid grid-cols-3 gap-2">
        <Figure label="Properties" value={shown(portfolio.total_properties)} color={palette.heading} />
        <Figure label="Active Leases" value={shown(portfolio.total_active_leases)} color={colors.green} />
        <Figure label="Monthly Rev" value={money(portfolio.total_monthly_rent)} color={colors.warm} />
      </div>
      {portfolio.properties.length === 0 ? (
        <p className="text-sm" style={{ color: palette.muted }}>
          No linked properties
        </p>
      ) : (
        <div className="grid grid-cols-[repeat(auto-fill,minmax(200px,1fr))] gap-2">
          {portfolio.properties.map((p) => (
            <PortfolioCard
              key={p.id}
              property={p}
              statusText={(p.vacant_units ?? 0) > 0 ? 'Vacant' : p.status}
              rent={(p.monthly_rent ?? 0) > 0 ? `${money(p.monthly_rent)}/mo` : null}
            />
          ))}
        </div>
      )}
    </PmSection>
  );
}

function ProspectBody({ detail: d }: { readonly detail: ProspectDetail }) {
  return (
    <>
      <PmSection title="Interest Details">
        <PmRows
          rows={[
            { label: 'Desired Unit', value: d.interest.desired_unit },
            { label: 'Move-in Date', value: shortDate(d.move_in_date) },
            { label: 'Status', value: d.status },
            { label: 'Source', value: d.source },
          ]}
        />
      </PmSection>
      {d.interest.property && (
        <PmSection title="Interested Property">
          <PortfolioCard property={d.interest.property} />
        </PmSection>
      )}
    </>
  );
}

function TenantBody({ detail: d }: { readonly detail: TenantDetail }) {
  return (
    <>
      {(d.balance ?? 0) > 0 && (
        <PmSection title="Outstanding Balance">
          <span className="text-2xl font-semibold" style={{ color: colors.red }}>
            {money(d.balance)}
          </span>
        </PmSection>
      )}
      <PmSection title="Lease Dashboard">
        {d.leases.map((l) => (
          <PmCard key={l.id}>
            <span className="flex items-center justify-between gap-2">
              <span className="font-medium" style={{ color: palette.heading }}>
                {l.property_name}
                {l.unit_number && <span style={{ color: palette.muted }}>{` · Unit ${l.unit_number}`}</span>}
              </span>
              {l.status && <PmTag color={leaseStatusColor(l.status)}>{l.status}</PmTag>}
            </span>
            <span className="flex flex-wrap gap-3" style={{ color: palette.secondary }}>
              <span>{`${money(l.rent_amount)}/mo`}</span>
              {l.lease_type && <span>{l.lease_type}</span>}
            </span>
            <dl className="grid grid-cols-3 gap-2 text-xs">
              <LeaseFact label="Start" value={shortDate(l.start_date) || '—'} />
              <LeaseFact label="End" value={shortDate(l.end_date) || '—'} />
              <LeaseFact label="Balance" value={money(l.balance)} />
            </dl>
          </PmCard>
        ))}
      </PmSection>
      <PmSection title={`Open Charges (${d.charges.length})`}>
        {d.charges.map((charge) => (
          <PmCard key={charge.id}>
            <span className="flex items-center justify-between gap-2">
              <span className="flex items-center gap-2">
                {charge.status && <PmTag color={colors.amber}>{charge.status}</PmTag>}
                <span style={{ color: palette.body }}>{charge.charge_type}</span>
                {charge.due_date && (
                  <span
                    className="text-xs"
                    style={{ color: palette.muted }}
                  >{`Due ${shortDate(charge.due_date)}`}</span>
                )}
              </span>
              <span style={{ color: palette.heading }}>{money(charge.amount)}</span>
            </span>
          </PmCard>
        ))}
      </PmSection>
    </>
  );
}

function LeaseFact({ label, value }: { readonly label: string; readonly value: string }) {
  return (
    <div className="flex flex-col">
      <dt style={{ color: palette.muted }}>{label}</dt>
      <dd style={{ color: palette.body }}>{value}</dd>
    </div>
  );
}

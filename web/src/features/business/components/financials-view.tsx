// One month of the organisation's money: the waterfall from rent to the owners'
// payout, the headline figures, and the month's properties, transactions and
// reports. Months are read one at a time; what was shown stays until the next
// month has arrived, and stays after a month fails.
import { useEffect, useState } from 'react';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { systemClock, type Clock } from '../../../lib/clock';
import { businessPalette as colors, palette, withAlpha } from '../../../lib/kit';
import { useFinancials } from '../api/financials';
import {
  filterFinancials,
  monthOf,
  occupancy,
  percent,
  performingProperties,
  REPORTS,
  signedAmount,
  transactionColor,
} from '../hooks/financial-rules';
import { moneyLoose } from '../hooks/pm-format';
import type { FinancialsAnswer, FinancialSummary, PmTransaction, PropertyFinancialRow } from '../hooks/pm-records';
import { PmHeader, PmPage, PmSearch, PmSection, PmTag } from './pm-kit';
import { Spinner } from './spinner';

type Tab = 'overview' | 'properties' | 'transactions' | 'reports';

const TABS: ReadonlyArray<{ key: Tab; label: string; color: string }> = [
  { key: 'overview', label: 'Overview', color: colors.warm },
  { key: 'properties', label: 'By Property', color: colors.green },
  { key: 'transactions', label: 'Transactions', color: colors.blue },
  { key: 'reports', label: 'Reports', color: colors.purple },
];

export function FinancialsView({ clock = systemClock }: { readonly clock?: Clock }) {
  const [offset, setOffset] = useState(0);
  const [search, setSearch] = useState('');
  const [tab, setTab] = useState<Tab>('overview');
  const month = monthOf(offset, new Date(clock.now()));
  const query = useFinancials(month);
  // The last answer that arrived; a failed month leaves it on screen.
  const [shown, setShown] = useState<FinancialsAnswer | null>(null);
  if (query.data && query.data !== shown) setShown(query.data);
  useEffect(() => {
    if (query.error) console.error('Failed to fetch financials:', query.error);
  }, [query.error]);

  const loading = query.isFetching;
  const summary = shown?.summary ?? null;
  if (!summary) {
    return <PmPage>{loading && <Spinner size={32} />}</PmPage>;
  }
  const filtered = filterFinancials(shown?.properties ?? [], shown?.transactions ?? [], search);
  return (
    <PmPage>
      <PmHeader title="Financials">
        <div className="ml-auto flex items-center gap-2 text-sm" style={{ color: palette.body }}>
          <button
            type="button"
            aria-label="Previous month"
            onClick={() => setOffset((o) => o - 1)}
            className="rounded p-1 hover:bg-white/5"
          >
            <ChevronLeft size={16} aria-hidden />
          </button>
          <span aria-label="Month">{shown?.month || month}</span>
          <button
            type="button"
            aria-label="Next month"
            onClick={() => setOffset((o) => Math.min(0, o + 1))}
            className="rounded p-1 hover:bg-white/5"
          >
            <ChevronRight size={16} aria-hidden />
          </button>
        </div>
      </PmHeader>
      <PmSearch value={search} onChange={setSearch} placeholder="Search property, owner, transaction..." />
      <Waterfall summary={summary} />
      <Figures summary={summary} />
      <div
        role="tablist"
        aria-label="Financials"
        className="flex gap-1 border-b"
        style={{ borderColor: palette.border }}
      >
        {TABS.map((t) => (
          <button
            key={t.key}
            type="button"
            role="tab"
            aria-selected={tab === t.key}
            onClick={() => setTab(t.key)}
            className="-mb-px border-b-2 px-3 py-2 text-sm"
            style={{
              color: tab === t.key ? t.color : palette.secondary,
              borderColor: tab === t.key ? t.color : 'transparent',
            }}
          >
            {t.label}
          </button>
        ))}
      </div>
      {tab === 'overview' && <Overview properties={filtered.properties} transactions={filtered.transactions} />}
      {tab === 'properties' && <PropertyTable rows={filtered.properties} />}
      {tab === 'transactions' && <TransactionList transactions={filtered.transactions} withTag />}
      {tab === 'reports' && <Reports />}
      {loading && <Spinner size={16} />}
    </PmPage>
  );
}

function Waterfall({ summary: s }: { readonly summary: FinancialSummary }) {
  const steps = [
    ['', 'Gross Rent', s.gross_rent, colors.green],
    ['–', 'Operating Expenses', s.operating_expenses, colors.red],
    ['–', 'Management Fee', s.management_fee, colors.amber],
    ['–', 'Reserves', s.reserves, colors.blue],
    ['=', 'Owner Payout', s.owner_payout, colors.warm],
  ] as const;
  return (
    <ol aria-label="Waterfall" className="flex flex-wrap items-stretch gap-2">
      {steps.map(([sign, label, value, color]) => (
        <li key={label} className="flex items-center gap-2">
          {sign && (
            <span aria-hidden className="text-lg" style={{ color: palette.muted }}>
              {sign}
            </span>
          )}
          <span className="flex flex-col rounded-lg px-3 py-2" style={{ background: withAlpha(color, 0.08) }}>
            <span className="text-lg font-semibold" style={{ color }}>
              {moneyLoose(value)}
            </span>
            <span className="text-xs" style={{ color: palette.muted }}>
              {label}
            </span>
          </span>
        </li>
      ))}
    </ol>
  );
}

function Figures({ summary: s }: { readonly summary: FinancialSummary }) {
  const overdue = s.overdue_balance ?? 0;
  const figures = [
    ['Collections Rate', percent(s.collections_rate ?? 0), colors.green, null],
    ['Vacancy Loss', moneyLoose(s.vacancy_loss), colors.red, `${s.vacant ?? 0} of ${s.total_properties ?? 0} vacant`],
    ['Occupancy', occupancy(s), colors.blue, `${s.occupied ?? 0} occupied`],
    ['Overdue', moneyLoose(s.overdue_balance), overdue > 0 ? colors.red : colors.green, null],
  ] as const;
  return (
    <ul aria-label="Figures" className="grid grid-cols-2 gap-2 md:grid-cols-4">
      {figures.map(([label, value, color, line]) => (
        <li key={label} className="flex flex-col rounded-lg px-3 py-2" style={{ background: palette.surface }}>
          <span className="text-xs" style={{ color: palette.muted }}>
            {label}
          </span>
          <span className="text-lg font-semibold" style={{ color }}>
            {value}
          </span>
          {line && (
            <span className="text-xs" style={{ color: palette.secondary }}>
              {line}
            </span>
          )}
        </li>
      ))}
    </ul>
  );
}

function Overview({
  properties,
  transactions,
}: {
  readonly properties: readonly PropertyFinancialRow[];
  readonly transactions: readonly PmTransaction[];
}) {
  return (
    <div className="grid gap-4 md:grid-cols-2">
      <PmSection title="Recent Activity">
        <TransactionList transactions={transactions.slice(0, 8)} />
      </PmSection>
      <PmSection title="Property Performance">
        <ul className="flex flex-col gap-1 text-sm">
          {performingProperties(properties).map((p) => (
            <li key={p.id} className="flex items-center justify-between gap-3 rounded px-2 py-1.5">
              <span className="flex min-w-0 flex-col">
                <span className="truncate" style={{ color: palette.heading }}>
                  {p.name}
                </span>
                <span
                  className="truncate text-xs"
                  style={{ color: palette.muted }}
                >{`${p.occupancy ?? ''} · ${p.address ?? ''}`}</span>
              </span>
              <span style={{ color: colors.warm }}>{moneyLoose(p.payout)}</span>
            </li>
          ))}
        </ul>
      </PmSection>
    </div>
  );
}

function TransactionList({
  transactions,
  withTag = false,
}: {
  readonly transactions: readonly PmTransaction[];
  readonly withTag?: boolean;
}) {
  if (transactions.length === 0) {
    return (
      <p className="text-sm" style={{ color: palette.muted }}>
        No transactions this month
      </p>
    );
  }
  return (
    <ul aria-label="Transactions" className="flex flex-col gap-1 text-sm">
      {transactions.map((t) => {
        const amount = signedAmount(t.amount);
        const color = transactionColor(t.type);
        return (
          <li key={t.id} className="flex items-center gap-3 rounded px-2 py-1.5">
            {withTag && (
              <span className="w-20 shrink-0 text-xs" style={{ color: palette.muted }}>
                {t.date}
              </span>
            )}
            <span aria-hidden className="size-2 shrink-0 rounded-full" style={{ background: color }} />
            {withTag && t.type && <PmTag color={color}>{t.type}</PmTag>}
            <span className="flex min-w-0 flex-1 flex-col">
              <span className="truncate" style={{ color: palette.body }}>
                {t.description}
              </span>
              {!withTag && (
                <span className="truncate text-xs" style={{ color: palette.muted }}>
                  {t.property ? `${t.property} · ${t.date ?? ''}` : (t.date ?? '')}
                </span>
              )}
            </span>
            <span style={{ color: amount.color }}>{amount.text}</span>
          </li>
        );
      })}
    </ul>
  );
}

const COLUMNS = ['Property', 'Owner', 'Rent', 'Expenses', 'Mgmt Fee', 'Reserves', 'Payout'];

function PropertyTable({ rows }: { readonly rows: readonly PropertyFinancialRow[] }) {
  return (
    <table className="w-full text-left text-sm">
      <thead>
        <tr style={{ color: palette.muted }}>
          {COLUMNS.map((column) => (
            <th key={column} className="px-2 py-1.5 text-xs font-medium">
              {column}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((p) => (
          <tr key={p.id} className="border-t" style={{ borderColor: palette.border, color: palette.body }}>
            <td className="px-2 py-1.5">
              <span className="flex flex-col">
                <span style={{ color: palette.heading }}>{p.name}</span>
                <span className="text-xs" style={{ color: palette.muted }}>
                  {p.occupancy}
                </span>
              </span>
            </td>
            <td className="px-2 py-1.5">{p.owner}</td>
            {[p.gross_rent, p.expenses, p.mgmt_fee, p.reserves, p.payout].map((value, index) => (
              <td key={index} className="px-2 py-1.5">
                {moneyLoose(value)}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Reports() {
  return (
    <ul aria-label="Reports" className="grid gap-3 md:grid-cols-3">
      {REPORTS.map(([title, description]) => (
        <li
          key={title}
          className="flex flex-col gap-2 rounded-lg p-4"
          style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
        >
          <span className="font-medium" style={{ color: palette.heading }}>
            {title}
          </span>
          <span className="text-sm" style={{ color: palette.secondary }}>
            {description}
          </span>
          {/* No report operation exists in the cloud: the button is shown and does nothing. */}
          <button type="button" className="self-start text-sm" style={{ color: colors.purple }}>
            Generate
          </button>
        </li>
      ))}
    </ul>
  );
}

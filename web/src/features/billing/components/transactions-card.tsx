// Every charge as a transaction with its invoice, the newest five of the chosen kind.
import { useQuery } from '@tanstack/react-query';
import { Coins, Download, Receipt, Sparkles } from 'lucide-react';
import { useState } from 'react';
import { SettingSelect, SettingsFrame, hintText } from '../../../components/settings-kit';
import { formatCents, formatCredits } from '../../../lib/billing/format';
import { fonts, palette } from '../../../lib/kit';
import { openExternalUrl } from '../../../lib/safe-links';
import { invoicesQuery, type Invoice } from '../api/billing-queries';
import { invoiceLabel, keptBy, type InvoiceFilter } from '../hooks/purchase-rules';
import { LoadingLine, ReadFailed } from './card-states';

const SHOWN = 5;
const FILTERS = [
  { value: 'all', label: 'All' },
  { value: 'top_up', label: 'Top-ups' },
  { value: 'subscription', label: 'Subscription' },
];
const when = (date: Date) =>
  date.toLocaleString('en-US', { month: 'short', day: 'numeric', year: 'numeric', hour: '2-digit', minute: '2-digit' });

function StatusPill({ status }: { status: string }) {
  const open = status === 'open';
  return (
    <span
      data-status={status}
      className="rounded-full px-2 py-0.5"
      style={{
        fontFamily: fonts.mono,
        fontSize: 10.5,
        color: open ? palette.amber : palette.muted,
        background: open ? 'rgba(245,158,11,0.12)' : 'rgba(255,255,255,0.06)',
        border: `1px solid ${open ? 'rgba(245,158,11,0.35)' : palette.border}`,
      }}
    >
      {status}
    </span>
  );
}

function Row({ invoice }: { invoice: Invoice }) {
  const label = invoiceLabel(invoice);
  const Icon = label === 'Credit Top-up' ? Coins : Receipt;
  const date = when(new Date(invoice.created * 1000));
  const credits = invoice.credits ?? 0;
  return (
    <li data-invoice={invoice.id} className="flex items-center gap-3 py-2">
      <Icon size={15} aria-hidden style={{ color: palette.secondary }} className="shrink-0" />
      <div className="min-w-0 flex-1">
        <div className="truncate" style={{ fontSize: 13, color: palette.body }}>
          {label}
        </div>
        <div style={{ ...hintText, fontSize: 11 }}>{date}</div>
      </div>
      <span style={{ fontFamily: fonts.mono, fontSize: 12.5, color: palette.heading }}>
        {formatCents(invoice.amount_paid, invoice.currency ?? 'usd')}
      </span>
      {credits > 0 ? (
        <span
          className="flex items-center gap-1"
          style={{ fontFamily: fonts.mono, fontSize: 11.5, color: palette.ember }}
        >
          <Sparkles size={11} aria-hidden />
          {formatCredits(credits)}
        </span>
      ) : invoice.status && invoice.status !== 'paid' ? (
        <StatusPill status={invoice.status} />
      ) : null}
      {invoice.invoice_pdf && (
        <button
          type="button"
          aria-label={`Download the invoice from ${date}`}
          onClick={() => void openExternalUrl(invoice.invoice_pdf!).catch(() => undefined)}
          className="flex items-center gap-1 rounded-md px-2 py-1"
          style={{
            fontFamily: fonts.mono,
            fontSize: 10.5,
            color: palette.secondary,
            border: `1px solid ${palette.border}`,
          }}
        >
          <Download size={11} aria-hidden />
          Download
        </button>
      )}
    </li>
  );
}

export function TransactionsCard() {
  const invoices = useQuery(invoicesQuery());
  const [filter, setFilter] = useState<InvoiceFilter>('all');
  let body;
  if (invoices.isPending || (invoices.isError && invoices.isFetching))
    body = <LoadingLine text="Fetching transactions…" />;
  else if (!invoices.data)
    body = <ReadFailed text="Couldn't load transactions." onRetry={() => void invoices.refetch()} />;
  else if (invoices.data.length === 0) {
    body = <p style={hintText}>No transactions yet — your first one appears here after your first charge.</p>;
  } else {
    const kept = invoices.data.filter((invoice) => keptBy(filter, invoice));
    body =
      kept.length === 0 ? (
        <p style={hintText}>Nothing of that kind yet.</p>
      ) : (
        <ul className="flex flex-col">
          {kept.slice(0, SHOWN).map((invoice) => (
            <Row key={invoice.id} invoice={invoice} />
          ))}
        </ul>
      );
  }
  return (
    <SettingsFrame
      title="Transactions"
      right={
        <SettingSelect
          label="Which transactions"
          value={filter}
          options={FILTERS}
          onChange={(value) => setFilter(value as InvoiceFilter)}
          style={{ minWidth: 140, padding: '4px 10px', fontSize: 12 }}
        />
      }
    >
      {body}
    </SettingsFrame>
  );
}

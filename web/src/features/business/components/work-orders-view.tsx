// The maintenance requests of the organisation's properties: chips by status,
// a search, and one request's detail in place of the list, which stays as it was.
import { useState } from 'react';
import { palette } from '../../../lib/kit';
import { useWorkOrders } from '../api/work-orders';
import { shortDate } from '../hooks/pm-format';
import type { PmWorkOrder } from '../hooks/pm-records';
import { priorityColor } from '../hooks/property-rules';
import {
  emptyWorkOrdersText,
  shownWorkOrders,
  statusLook,
  statusText,
  workOrderChips,
  workOrderTotals,
  type WorkOrderChip,
} from '../hooks/work-order-rules';
import { PmChip, PmHeader, PmNote, PmPage, PmSearch, PmTag } from './pm-kit';
import { WorkOrderDetailView } from './work-order-detail';

export function WorkOrdersView() {
  const list = useWorkOrders();
  const [chip, setChip] = useState<WorkOrderChip>('all');
  const [search, setSearch] = useState('');
  const [openId, setOpenId] = useState<string | null>(null);

  if (openId !== null) return <WorkOrderDetailView key={openId} id={openId} onBack={() => setOpenId(null)} />;
  const counts = list.isSuccess ? list.data.counts : list.isError ? null : {};
  const active = list.isSuccess ? workOrderTotals(list.data.counts).active : 0;
  const rows = shownWorkOrders(list.data?.work_orders ?? [], chip, search);
  return (
    <PmPage>
      <PmHeader title="Work Orders">
        {active > 0 && <span className="text-sm" style={{ color: palette.muted }}>{`${active} active`}</span>}
      </PmHeader>
      <div className="flex flex-wrap items-center gap-2">
        <PmSearch value={search} onChange={setSearch} placeholder="Search title, address, contact..." />
        {workOrderChips(list.isPending ? null : counts).map((c) => (
          <PmChip
            key={c.key}
            label={c.label}
            count={c.count}
            color={c.color}
            chosen={chip === c.key}
            onClick={() => setChip(c.key)}
          />
        ))}
      </div>
      {list.isPending ? (
        <PmNote>Loading...</PmNote>
      ) : list.isError ? (
        <PmNote failure>Couldn&apos;t load work orders.</PmNote>
      ) : rows.length === 0 ? (
        <PmNote>{emptyWorkOrdersText(chip)}</PmNote>
      ) : (
        <ul aria-label="Work orders" className="flex flex-col gap-2">
          {rows.map((order) => (
            <li key={order.id}>
              <WorkOrderRow order={order} onOpen={() => setOpenId(order.id)} />
            </li>
          ))}
        </ul>
      )}
    </PmPage>
  );
}

function WorkOrderRow({ order: w, onOpen }: { readonly order: PmWorkOrder; readonly onOpen: () => void }) {
  const { color, Icon } = statusLook(w.status);
  return (
    <button
      type="button"
      onClick={onOpen}
      className="flex w-full items-center gap-3 rounded-lg px-4 py-3 text-left hover:bg-white/5"
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
    >
      <Icon size={18} aria-hidden style={{ color }} />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-sm font-medium" style={{ color: palette.heading }}>
          {w.title}
        </span>
        <span className="truncate text-xs" style={{ color: palette.secondary }}>
          {w.property_name}
        </span>
        {w.description && (
          <span className="truncate text-xs" style={{ color: palette.muted }}>
            {w.description}
          </span>
        )}
      </span>
      <span className="flex shrink-0 flex-col items-end gap-1 text-xs">
        <span className="flex gap-1.5">
          {w.priority && <PmTag color={priorityColor(w.priority)}>{w.priority}</PmTag>}
          {w.status && <PmTag color={color}>{statusText(w.status)}</PmTag>}
        </span>
        <span style={{ color: palette.muted }}>{shortDate(w.created_at)}</span>
      </span>
    </button>
  );
}

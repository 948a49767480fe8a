// A worker's work order as a floating card over the world: what it was told,
// what it may use, what it has used so far and what came of it. It reads only.
import { X } from 'lucide-react';
import { useEffect, useRef, type ReactNode } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette, surfaces } from '../../../lib/kit';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useWorkOrder } from '../api/work-order';
import {
  allowedChips,
  creditsSoFar,
  resultIsEmpty,
  statePill,
  usedIsEmpty,
  workOrderViewState,
  type WorkOrder,
  type WorkOrderViewState,
} from '../hooks/work-order-rules';

const EDGE = 16;

export function WorkOrderCardHeader({ state, onClose }: { state: string | null; onClose: () => void }) {
  const pill = state === null ? null : statePill(state);
  return (
    <div className="flex items-center gap-2 px-4 pb-2 pt-3">
      <h2 className="flex-1 text-[13px] font-semibold" style={{ color: palette.heading }}>
        Work order
      </h2>
      {pill && (
        <span
          data-pill
          className={`rounded-full px-2 py-0.5 text-[10px] font-semibold uppercase tracking-wider ${pill.pulsing ? 'work-order-pulse' : ''}`}
          style={{ color: pill.color, border: `1px solid ${pill.color}` }}
        >
          {pill.label}
        </span>
      )}
      <button
        type="button"
        aria-label="Close"
        onClick={onClose}
        className="flex h-6 w-6 items-center justify-center rounded-md hover:bg-white/5"
        style={{ color: palette.muted }}
      >
        <X size={14} aria-hidden />
      </button>
    </div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="mt-3 first:mt-0">
      <h3 className="mb-1.5 text-[10px] font-semibold uppercase tracking-wider" style={{ color: palette.muted }}>
        {title}
      </h3>
      {children}
    </section>
  );
}

function Chips({ items }: { items: readonly string[] }) {
  return (
    <div className="flex flex-wrap gap-1.5">
      {items.map((item, index) => (
        <span
          key={`${item}-${index}`}
          className="rounded-md px-2 py-0.5 text-[11px]"
          style={{ color: palette.body, background: palette.surface, border: `1px solid ${palette.border}` }}
        >
          {item}
        </span>
      ))}
    </div>
  );
}

const prose = 'text-[12px] leading-relaxed whitespace-pre-wrap';

function ReadySections({ order }: { order: WorkOrder }) {
  const { told, used, result } = order;
  return (
    <>
      <Section title="Told">
        {told.task && (
          <p className={prose} style={{ color: palette.heading }}>
            {told.task}
          </p>
        )}
        {told.instructions && (
          <p className={prose} style={{ color: palette.secondary }}>
            {told.instructions}
          </p>
        )}
        {told.rules.map((rule, index) => (
          <p key={index} className={prose} style={{ color: palette.secondary }}>
            · {rule}
          </p>
        ))}
        {told.skills.length > 0 && (
          <div className="mt-1.5">
            <Chips items={told.skills} />
          </div>
        )}
      </Section>
      <Section title="Allowed">
        <Chips items={allowedChips(order)} />
      </Section>
      {!usedIsEmpty(order) && (
        <Section title="Used">
          {used.tools.length > 0 && <Chips items={used.tools.map((tool) => `${tool.name}×${tool.count}`)} />}
          {used.credits !== null && (
            <p className="mt-1.5 text-[12px]" style={{ color: palette.secondary }}>
              {creditsSoFar(used.credits)}
            </p>
          )}
        </Section>
      )}
      {!resultIsEmpty(order) && (
        <Section title="Result">
          {[result.summary, result.error, result.needsOlvy]
            .filter((paragraph) => paragraph !== '')
            .map((paragraph, index) => (
              <p key={index} className={prose} style={{ color: palette.body }}>
                {paragraph}
              </p>
            ))}
        </Section>
      )}
    </>
  );
}

export function WorkOrderCardBody({
  view,
  order,
  onRetry,
}: {
  view: WorkOrderViewState;
  order: WorkOrder | null;
  onRetry: () => void;
}) {
  if (view === 'loading') {
    return (
      <div role="status" aria-live="polite" aria-label="Loading the work order" className="space-y-2 py-1">
        {[90, 70, 80].map((width) => (
          <div key={width} className="h-3 rounded" style={{ width: `${width}%`, background: palette.surface }} />
        ))}
      </div>
    );
  }
  if (view === 'error') {
    return (
      <div className="flex items-center justify-between gap-3">
        <p className="text-[12px]" style={{ color: palette.secondary }}>
          Couldn't load this work order.
        </p>
        <button
          type="button"
          onClick={onRetry}
          className="rounded-md px-2.5 py-1 text-[12px]"
          style={{ color: palette.heading, border: `1px solid ${palette.border2}` }}
        >
          Retry
        </button>
      </div>
    );
  }
  if (view === 'empty' || order === null) {
    return (
      <p className="text-[12px]" style={{ color: palette.secondary }}>
        Just started — nothing to show yet.
      </p>
    );
  }
  return <ReadySections order={order} />;
}

export function WorkerWorkOrderCard({ clock = systemClock }: { clock?: Clock }) {
  const workerId = useSwarmStore((state) => state.workOrderWorkerId);
  const closeWorkOrder = useSwarmStore((state) => state.closeWorkOrder);
  const query = useWorkOrder(workerId, clock);
  const card = useRef<HTMLDivElement>(null);
  const open = workerId !== null;

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeWorkOrder();
    };
    const onPress = (event: PointerEvent) => {
      if (card.current && !card.current.contains(event.target as Node)) closeWorkOrder();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('pointerdown', onPress);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('pointerdown', onPress);
    };
  }, [open, closeWorkOrder]);

  if (!open) return null;
  const order = query.data ?? null;
  return (
    <div
      ref={card}
      role="dialog"
      aria-label="Help's work order"
      className="work-order-rise fixed z-[75] flex flex-col overflow-hidden rounded-[14px]"
      style={{
        right: EDGE,
        bottom: EDGE,
        width: 360,
        maxHeight: 'min(70vh, 620px)',
        background: surfaces.panel.background,
        backdropFilter: surfaces.panel.backdropFilter,
        border: `1px solid ${palette.border}`,
      }}
    >
      <WorkOrderCardHeader state={order?.state ?? null} onClose={closeWorkOrder} />
      <div className="min-h-0 overflow-y-auto px-4 pb-4">
        <WorkOrderCardBody
          view={workOrderViewState(order, query.isError && !query.isFetching)}
          order={order}
          onRetry={() => void query.refetch()}
        />
      </div>
    </div>
  );
}

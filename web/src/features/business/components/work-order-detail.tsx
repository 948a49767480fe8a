// One maintenance request: its facts, description, resident, assignment,
// property, timeline and notes. The action buttons have no operation behind
// them in the cloud, so they are shown and do nothing.
import { businessPalette as colors, palette, withAlpha } from '../../../lib/kit';
import { useWorkOrder } from '../api/work-orders';
import { dateTime, shortDate } from '../hooks/pm-format';
import type { PmWorkOrder } from '../hooks/pm-records';
import { priorityColor } from '../hooks/property-rules';
import { statusLook, statusText } from '../hooks/work-order-rules';
import { PmBack, PmNote, PmPage, PmRows, PmSection, PmTag } from './pm-kit';

const ACTIONS = [
  { label: 'Mark Resolved', color: colors.green },
  { label: 'Add Note', color: colors.warm },
  { label: 'Cancel', color: colors.red },
] as const;

export function WorkOrderDetailView({ id, onBack }: { readonly id: string; readonly onBack: () => void }) {
  const detail = useWorkOrder(id);
  return (
    <PmPage>
      <PmBack onClick={onBack} />
      {detail.isPending ? (
        <PmNote>Loading...</PmNote>
      ) : detail.data ? (
        <WorkOrderBody order={detail.data} />
      ) : (
        <PmNote>Work order not found.</PmNote>
      )}
    </PmPage>
  );
}

function WorkOrderBody({ order: w }: { readonly order: PmWorkOrder }) {
  const { color, Icon } = statusLook(w.status);
  const facts = [
    ['Property', w.property_name],
    ['Address', w.property_address],
    ['Requested By', w.requested_by],
    ['Category', w.category],
    ['Created', shortDate(w.created_at)],
  ].filter((fact): fact is [string, string] => Boolean(fact[1]));
  return (
    <>
      <header className="flex flex-wrap items-center gap-3">
        <Icon size={22} aria-hidden style={{ color }} />
        <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
          {w.title}
        </h1>
        {w.priority && <PmTag color={priorityColor(w.priority)}>{w.priority}</PmTag>}
        {w.status && <PmTag color={color}>{statusText(w.status)}</PmTag>}
        <span className="ml-auto flex gap-2">
          {ACTIONS.map((action) => (
            <button
              key={action.label}
              type="button"
              className="rounded-lg border px-3 py-1.5 text-sm"
              style={{ color: action.color, borderColor: withAlpha(action.color, 0.4) }}
            >
              {action.label}
            </button>
          ))}
        </span>
      </header>
      <dl aria-label="Facts" className="flex flex-wrap gap-3">
        {facts.map(([label, value]) => (
          <div
            key={label}
            className="flex flex-col rounded-lg px-3 py-2 text-sm"
            style={{ background: palette.surface }}
          >
            <dt className="text-xs" style={{ color: palette.muted }}>
              {label}
            </dt>
            <dd style={{ color: palette.body }}>{value}</dd>
          </div>
        ))}
      </dl>
      <PmSection title="Description">
        <p className="text-sm whitespace-pre-wrap" style={{ color: w.description ? palette.body : palette.muted }}>
          {w.description || 'No description provided.'}
        </p>
      </PmSection>
      {w.resident && (
        <PmSection title="Resident">
          <PmRows
            rows={[
              { label: 'Name', value: w.resident.name },
              { label: 'Phone', value: w.resident.phone },
              { label: 'Email', value: w.resident.email },
            ]}
          />
        </PmSection>
      )}
      <PmSection title="Assignment">
        <PmRows
          rows={[
            { label: 'Assigned To', value: w.assigned_to?.name || 'Unassigned' },
            { label: 'Type', value: w.type },
            { label: 'Category', value: w.category },
          ]}
        />
      </PmSection>
      <PmSection title="Property">
        <PmRows
          rows={[
            { label: 'Name', value: w.property_name },
            { label: 'Address', value: w.property_address },
          ]}
        />
      </PmSection>
      <PmSection title="Timeline">
        <PmRows
          rows={[
            { label: 'Created', value: dateTime(w.created_at) },
            { label: 'Updated', value: dateTime(w.updated_at) },
            { label: 'Completed', value: dateTime(w.completed_at) },
          ]}
        />
      </PmSection>
      {w.notes && (
        <PmSection title="Internal Notes">
          <p className="text-sm whitespace-pre-wrap" style={{ color: palette.body }}>
            {w.notes}
          </p>
        </PmSection>
      )}
    </>
  );
}

// "Automations": the first few that run on their own, grouped by family.
import { Repeat } from 'lucide-react';
import { fonts, palette, withAlpha } from '../../../lib/kit';
import { useRunningRoutinesStore } from '../../../stores/work-stores';
import { useRoutineList } from '../api/routines';
import { openAutomationsView } from '../api/openers';
import {
  automationGroups,
  automationState,
  BADGES,
  type AutomationRow,
  type AutomationState,
} from '../hooks/automation-rows';
import { ConsoleSection, Placeholders, ReadFailed } from './console-section';

function StatusDot({ state }: { readonly state: AutomationState }) {
  const look =
    state === 'running'
      ? { background: palette.live }
      : state === 'error'
        ? { background: palette.red }
        : state === 'active'
          ? { background: withAlpha('#ffffff', 0.55) }
          : { border: `1px solid ${palette.muted}` };
  return (
    <span
      aria-hidden
      data-state={state}
      className={`mt-1.5 h-2 w-2 shrink-0 rounded-full ${state === 'running' ? 'console-live' : ''}`}
      style={look}
    />
  );
}

const BADGE_COLOURS: Readonly<Record<AutomationState, string>> = {
  running: palette.live,
  paused: palette.muted,
  error: palette.red,
  active: palette.muted,
};

function Row({ row, title, state }: { row: AutomationRow; title: string; state: AutomationState }) {
  const badge = BADGES[state];
  return (
    <li>
      <button
        type="button"
        aria-label={`${row.name} — open Automations`}
        onClick={openAutomationsView}
        className="flex w-full items-start gap-2 rounded px-1 py-1 text-left hover:bg-white/5"
      >
        <StatusDot state={state} />
        <span className="flex min-w-0 flex-1 flex-col">
          <span className="truncate" style={{ fontSize: 13, fontWeight: 500, color: palette.heading }}>
            {title}
          </span>
          <span className="truncate" style={{ fontSize: 11, color: palette.muted }}>
            {row.description ?? row.when}
          </span>
        </span>
        {badge && (
          <span
            className="shrink-0 rounded-full px-1.5 py-px"
            style={{
              fontSize: 10,
              color: BADGE_COLOURS[state],
              border: `1px solid ${withAlpha(BADGE_COLOURS[state], 0.4)}`,
            }}
          >
            {badge}
          </span>
        )}
      </button>
    </li>
  );
}

function Body() {
  const query = useRoutineList();
  const running = useRunningRoutinesStore((state) => state.running);
  const rows = query.data ?? [];
  if (query.isPending) return <Placeholders count={2} className="h-9" />;
  if (query.isError) return <ReadFailed text="Couldn't load your automations." onRetry={() => void query.refetch()} />;
  if (rows.length === 0) {
    return (
      <p className="flex items-center gap-2" style={{ fontSize: 12, color: palette.muted }}>
        Nothing runs on its own yet.
        <button type="button" className="underline" style={{ color: palette.warm }} onClick={openAutomationsView}>
          Set one up
        </button>
      </p>
    );
  }
  const { groups, more } = automationGroups(rows);
  return (
    <div className="flex flex-col gap-2">
      {groups.map((group, index) => (
        <div key={`${index}-${group.family}`}>
          <p
            style={{ fontFamily: fonts.mono, fontSize: 9, letterSpacing: '0.14em', color: palette.muted }}
            className="mb-0.5 uppercase"
          >
            {group.family}
          </p>
          <ul aria-label={group.family} className="flex flex-col">
            {group.rows.map((row) => (
              <Row key={row.id} row={row} title={row.title} state={automationState(row, running)} />
            ))}
          </ul>
        </div>
      ))}
      {more > 0 && <p style={{ fontSize: 11, color: palette.muted }}>And {more} more</p>}
    </div>
  );
}

export function AutomationsSection({ accent }: { readonly accent: string }) {
  return (
    <ConsoleSection title="Automations" Icon={Repeat} accent={accent} onOpen={openAutomationsView}>
      <Body />
    </ConsoleSection>
  );
}

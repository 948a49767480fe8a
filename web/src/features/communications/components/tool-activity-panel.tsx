// Every tool the tenant's agents run, as it runs, newest first.
import { useRef, useState } from 'react';
import { palette } from '../../../lib/kit';
import { addToolActivity, clockTimeWithSeconds, toolActivityOf, type ToolActivity } from '../hooks/bench-rules';
import { useCommsDeps } from '../hooks/comms-deps';
import { useTenantEvent } from '../hooks/use-tenant-event';
import { PANEL, panelStyle, SMALL_BUTTON, smallButtonStyle } from './bench-look';

export function ToolActivityPanel() {
  const { clock } = useCommsDeps();
  const [entries, setEntries] = useState<readonly ToolActivity[]>([]);
  const next = useRef(0);
  useTenantEvent('tool_executed', (event) => {
    const entry = toolActivityOf(String(event.data), `tool-${++next.current}`, clock.now());
    if (entry) setEntries((before) => addToolActivity(before, entry));
  });

  return (
    <section aria-label="Tool Activity" className={`${PANEL} min-h-0`} style={panelStyle}>
      <div className="flex items-center justify-between">
        <h2 className="flex items-center gap-2 text-sm font-semibold" style={{ color: palette.heading }}>
          Tool Activity
          <span role="img" aria-label="Live" className="h-2 w-2 rounded-full" style={{ background: palette.live }} />
        </h2>
        {entries.length > 0 ? (
          <button type="button" onClick={() => setEntries([])} className={SMALL_BUTTON} style={smallButtonStyle}>
            Clear
          </button>
        ) : null}
      </div>
      {entries.length === 0 ? (
        <p className="text-sm" style={{ color: palette.muted }}>
          Tool calls will appear here in real-time during tests
        </p>
      ) : (
        <ul aria-label="Tool calls" className="flex flex-col gap-2 overflow-y-auto">
          {entries.map((entry) => (
            <li key={entry.id} className="flex flex-col gap-0.5 text-sm">
              <span className="flex items-center gap-2">
                <span
                  aria-label={entry.status === 'success' ? 'Succeeded' : 'Failed'}
                  style={{ color: entry.status === 'success' ? palette.green : palette.red }}
                >
                  {entry.status === 'success' ? '✓' : '✗'}
                </span>
                <span className="font-mono" style={{ color: palette.heading }}>
                  {entry.tool}
                </span>
                <span className="text-xs" style={{ color: palette.muted }}>
                  {entry.channel}
                </span>
                <span className="ml-auto text-xs" style={{ color: palette.muted }}>
                  {clockTimeWithSeconds(entry.at)}
                </span>
              </span>
              {entry.preview ? (
                <span className="truncate text-xs" style={{ color: palette.secondary }}>
                  {entry.preview}
                </span>
              ) : null}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

// The list of calls: the desktop's full lines and the mobile's short ones.
import { palette } from '../../../lib/kit';
import { callLineName, clockTime, durationOrStatus, type CallRecord } from '../hooks/call-rules';
import { SentimentBadge } from './call-details';

export interface CallLogProps {
  readonly calls: readonly CallRecord[];
  readonly selectedId: string | null;
  readonly onSelect: (call: CallRecord) => void;
  /** Shown in place of the list when there are no calls. */
  readonly empty: string;
  readonly compact?: boolean;
}

export function CallLog({ calls, selectedId, onSelect, empty, compact = false }: CallLogProps) {
  if (calls.length === 0) {
    return (
      <p className="p-3 text-sm" style={{ color: palette.muted }}>
        {empty}
      </p>
    );
  }
  return (
    <ul aria-label="Calls" className="flex flex-col">
      {calls.map((call) => {
        const selected = call.id === selectedId;
        const analysis = call.call_analysis;
        return (
          <li key={call.id}>
            <button
              type="button"
              aria-current={selected ? 'true' : undefined}
              onClick={() => onSelect(call)}
              className="flex w-full flex-col gap-1 px-3 py-2 text-left"
              style={{
                background: selected ? palette.surface : 'transparent',
                borderBottom: `1px solid ${palette.border}`,
              }}
            >
              <span className="flex items-center justify-between gap-2">
                <span className="truncate text-sm font-medium" style={{ color: palette.heading }}>
                  {callLineName(call)}
                </span>
                <span className="text-xs" style={{ color: palette.muted }}>
                  {clockTime(call.started_at)}
                </span>
              </span>
              <span className="text-xs" style={{ color: palette.secondary }}>
                {call.direction} · {durationOrStatus(call)}
                {!compact && call.is_test ? ' · test' : ''}
              </span>
              {!compact && (analysis?.caller_type || analysis?.sentiment) ? (
                <span className="flex gap-1.5">
                  {analysis.caller_type ? (
                    <span
                      className="rounded px-1.5 py-0.5 text-[11px]"
                      style={{ color: palette.secondary, border: `1px solid ${palette.border2}` }}
                    >
                      {analysis.caller_type}
                    </span>
                  ) : null}
                  {analysis.sentiment ? <SentimentBadge sentiment={analysis.sentiment} /> : null}
                </span>
              ) : null}
            </button>
          </li>
        );
      })}
    </ul>
  );
}

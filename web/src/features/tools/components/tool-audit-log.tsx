// What tools ran lately, by age; the oldest group only on request.
import { useState } from 'react';
import { userMessage } from '../../../lib/cloud/api-error';
import type { Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { useAuditLog } from '../api/audit-log';
import { auditSentence, formatAgo, groupAuditEntries, sourceLabel } from '../hooks/audit-log';
import { ModalFrame } from '../../../components/ui';

export function ToolAuditLog({ clock, onClose }: { readonly clock: Clock; readonly onClose: () => void }) {
  const log = useAuditLog(true);
  const [showOlder, setShowOlder] = useState(false);
  const now = clock.now();
  const groups = groupAuditEntries(log.data ?? [], now);

  let body;
  if (log.isPending) body = <Quiet>Loading...</Quiet>;
  else if (log.isError) body = <Quiet alert>{userMessage(log.error)}</Quiet>;
  else if (groups.length === 0) body = <Quiet>No tool executions recorded yet</Quiet>;
  else {
    body = (
      <div className="flex flex-col gap-4">
        {groups.map(({ group, entries }) =>
          group === 'Older' && !showOlder ? (
            <button
              key={group}
              type="button"
              onClick={() => setShowOlder(true)}
              className="self-start rounded px-3 py-1.5 text-xs"
              style={{ border: `1px solid ${palette.border2}`, color: palette.secondary }}
            >
              {`View older (${entries.length} events)`}
            </button>
          ) : (
            <section key={group} aria-label={group} className="flex flex-col gap-1">
              <h3 className="text-[11px] uppercase tracking-[0.08em]" style={{ color: palette.muted }}>
                {group}
              </h3>
              <ul className="flex flex-col">
                {entries.map((entry) => (
                  <li
                    key={entry.id}
                    className="flex items-baseline gap-3 py-1.5 text-xs"
                    style={{ borderBottom: `1px solid ${palette.border}` }}
                  >
                    <span className="w-16 shrink-0" style={{ color: palette.muted }}>
                      {formatAgo(entry.executed_at, now)}
                    </span>
                    <span className="min-w-0 flex-1" style={{ color: entry.success ? palette.body : palette.red }}>
                      {auditSentence(entry)}
                    </span>
                    <span style={{ color: palette.muted }}>{sourceLabel(entry.tool_source)}</span>
                    {typeof entry.duration_ms === 'number' && (
                      <span className="font-mono" style={{ color: palette.muted }}>
                        {`${entry.duration_ms}ms`}
                      </span>
                    )}
                  </li>
                ))}
              </ul>
            </section>
          ),
        )}
      </div>
    );
  }
  return (
    <ModalFrame title="Tool Audit Log" onClose={onClose} width={640}>
      {body}
    </ModalFrame>
  );
}

function Quiet({ alert, children }: { readonly alert?: boolean; readonly children: string }) {
  return (
    <p role={alert ? 'alert' : undefined} className="py-6 text-center text-sm" style={{ color: palette.muted }}>
      {children}
    </p>
  );
}

// The archived members: restore a companion with its bots, delete for good,
// or drag an archived bot under another archived companion.
import { ChevronDown, ChevronRight } from 'lucide-react';
import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import type { Clock } from '../../../lib/clock';
import { palette, shadows, surfaces } from '../../../lib/kit';
import { mutationFailureSummary } from '../../../lib/query-client';
import { useNotificationStore } from '../../../stores/notification-store';
import type { Helper } from '../api/helpers';
import { fetchArchived, useDeleteMember, useReassignBot, useRestoreMember, type BotMove } from '../api/members';
import { groupArchived, withoutDeleted, withoutRestored, withParent } from '../hooks/archived';
import { isReparentDrag } from '../hooks/gestures';

export const ARCHIVED_TOGGLE_ATTR = 'data-archived-toggle';

export interface ArchivedPanelProps {
  readonly clock: Clock;
  readonly onClose: () => void;
}

interface BotPress {
  readonly bot: Helper;
  readonly at: number;
  readonly x: number;
  readonly y: number;
  dragging: boolean;
}

const countText = (n: number) => `${n} bot${n === 1 ? '' : 's'}`;
const nameOf = (list: readonly Helper[], id: string | null | undefined) => list.find((h) => h.id === id)?.name ?? '';

export function ArchivedPanel({ clock, onClose }: ArchivedPanelProps) {
  const [list, setList] = useState<readonly Helper[] | null>(null);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [floating, setFloating] = useState<{ name: string; x: number; y: number } | null>(null);
  const [over, setOver] = useState<string | null>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const press = useRef<BotPress | null>(null);
  const overRef = useRef<string | null>(null);
  const listRef = useRef<readonly Helper[]>([]);
  const restore = useRestoreMember();
  const remove = useDeleteMember();

  const putBack = (move: BotMove & { readonly from: string | null | undefined; readonly label: string }) => {
    setList((current) => current && withParent(current, move.botId, move.from));
    const at = new Date(clock.now());
    useNotificationStore.getState().push({
      id: `reassign-refused-${move.botId}-${at.getTime()}`,
      type: 'failure',
      agentName: 'System',
      summary: mutationFailureSummary(move.label),
      timestamp: at.toISOString(),
    });
  };
  const reassign = useReassignBot();

  useEffect(() => {
    let live = true;
    fetchArchived().then(
      (helpers) => live && setList(helpers),
      // A list that cannot be read shows as empty.
      () => live && setList([]),
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    listRef.current = list ?? [];
  }, [list]);

  // A press anywhere outside the panel (and its toggle) closes it.
  useEffect(() => {
    const onDown = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (!target || panelRef.current?.contains(target) || target.closest?.(`[${ARCHIVED_TOGGLE_ATTR}]`)) return;
      onClose();
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [onClose]);

  useEffect(() => {
    const onMove = (event: MouseEvent) => {
      const current = press.current;
      if (!current) return;
      if (
        !current.dragging &&
        isReparentDrag(clock.now() - current.at, event.clientX - current.x, event.clientY - current.y)
      ) {
        current.dragging = true;
      }
      if (current.dragging) setFloating({ name: current.bot.name, x: event.clientX, y: event.clientY });
    };
    const onUp = () => {
      const current = press.current;
      press.current = null;
      const target = overRef.current;
      overRef.current = null;
      setOver(null);
      setFloating(null);
      if (!current?.dragging || !target || target === current.bot.parent_companion_id) return;
      const from = current.bot.parent_companion_id;
      const label = `move ${current.bot.name} under ${nameOf(listRef.current, target)}`;
      setList((l) => l && withParent(l, current.bot.id, target));
      setExpanded(target);
      reassign.mutate(
        { botId: current.bot.id, companionId: target },
        { onError: () => putBack({ botId: current.bot.id, companionId: target, from, label }) },
      );
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    return () => {
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
  });

  const pressBot = (event: ReactMouseEvent, bot: Helper) => {
    if (event.button !== 0) return;
    press.current = { bot, at: clock.now(), x: event.clientX, y: event.clientY, dragging: false };
  };
  const hoverRow = (id: string | null) => {
    if (!press.current?.dragging) return;
    overRef.current = id;
    setOver(id);
  };

  const groups = groupArchived(list ?? []);
  const empty = groups.companions.length === 0 && groups.unassigned.length === 0;

  const botRow = (bot: Helper) => (
    <li
      key={bot.id}
      data-archived-bot={bot.id}
      className="flex cursor-grab select-none items-center gap-2 rounded-lg px-2 py-1 text-sm"
      style={{ color: palette.body }}
      onMouseDown={(event) => pressBot(event, bot)}
    >
      <span className="truncate">{bot.name}</span>
      <button
        type="button"
        className="ml-auto cursor-pointer text-xs"
        style={{ color: palette.red }}
        aria-label={`Delete ${bot.name}`}
        onMouseDown={(event) => event.stopPropagation()}
        onClick={() => remove.mutate(bot.id, { onSuccess: () => setList((l) => l && withoutDeleted(l, bot.id)) })}
      >
        Delete
      </button>
    </li>
  );

  return (
    <div
      ref={panelRef}
      role="region"
      aria-label="Archived"
      className="absolute right-4 top-14 z-20 flex max-h-[70%] w-[300px] flex-col gap-2 overflow-y-auto rounded-2xl p-3"
      style={{
        background: surfaces.dropdown.background,
        border: `1px solid ${palette.border2}`,
        boxShadow: shadows.dropdown,
      }}
      onMouseDown={(event) => event.stopPropagation()}
    >
      <h3 className="text-sm font-semibold" style={{ color: palette.heading }}>
        Archived
      </h3>
      {list === null ? null : empty ? (
        <p className="text-sm" style={{ color: palette.muted }}>
          Nothing archived
        </p>
      ) : (
        <>
          <ul className="flex flex-col gap-1">
            {groups.companions.map(({ companion, bots }) => {
              const color = companion.color || palette.warm;
              const open = expanded === companion.id;
              return (
                <li key={companion.id} className="flex flex-col">
                  <div
                    data-archived-companion={companion.id}
                    className="flex items-center gap-2 rounded-lg px-2 py-1.5 text-sm"
                    style={{
                      color: palette.heading,
                      background: over === companion.id ? `${color}33` : undefined,
                      outline: over === companion.id ? `1px solid ${color}` : undefined,
                    }}
                    onMouseEnter={() => hoverRow(companion.id)}
                    onMouseMove={() => over !== companion.id && hoverRow(companion.id)}
                    onMouseLeave={() => hoverRow(null)}
                  >
                    <button
                      type="button"
                      className="flex min-w-0 cursor-pointer items-center gap-1.5"
                      aria-expanded={open}
                      onClick={() => setExpanded(open ? null : companion.id)}
                    >
                      {open ? (
                        <ChevronDown size={13} aria-hidden="true" />
                      ) : (
                        <ChevronRight size={13} aria-hidden="true" />
                      )}
                      <span className="inline-block size-2 shrink-0 rounded-full" style={{ background: color }} />
                      <span className="truncate">{companion.name}</span>
                      <span className="shrink-0 text-xs" style={{ color: palette.muted }}>
                        {countText(bots.length)}
                      </span>
                    </button>
                    <button
                      type="button"
                      className="ml-auto cursor-pointer text-xs"
                      style={{ color: palette.live }}
                      aria-label={`Restore ${companion.name}`}
                      onClick={() =>
                        restore.mutate(companion.id, {
                          onSuccess: () => setList((l) => l && withoutRestored(l, companion.id)),
                        })
                      }
                    >
                      Restore
                    </button>
                    <button
                      type="button"
                      className="cursor-pointer text-xs"
                      style={{ color: palette.red }}
                      aria-label={`Delete ${companion.name}`}
                      onClick={() =>
                        remove.mutate(companion.id, {
                          onSuccess: () => setList((l) => l && withoutDeleted(l, companion.id)),
                        })
                      }
                    >
                      Delete
                    </button>
                  </div>
                  {open && (
                    <ul className="ml-5 flex flex-col" aria-label={`Bots of ${companion.name}`}>
                      {bots.length === 0 ? (
                        <li className="px-2 py-1 text-xs" style={{ color: palette.muted }}>
                          No bots
                        </li>
                      ) : (
                        bots.map(botRow)
                      )}
                    </ul>
                  )}
                </li>
              );
            })}
          </ul>
          {groups.unassigned.length > 0 && (
            <>
              <h4 className="mt-1 text-xs font-semibold uppercase" style={{ color: palette.muted }}>
                Unassigned Bots
              </h4>
              <ul className="flex flex-col" aria-label="Unassigned Bots">
                {groups.unassigned.map(botRow)}
              </ul>
            </>
          )}
        </>
      )}
      {floating && (
        <div
          className="pointer-events-none fixed z-40 rounded-md px-2 py-1 text-xs"
          style={{ left: floating.x + 10, top: floating.y + 10, background: palette.accent, color: palette.page }}
        >
          {floating.name}
        </div>
      )}
    </div>
  );
}

// The portals page: invitations waiting on the user, connected worlds, sent
// invitations and recent activity. Shown dimmed behind the preview's notice, so
// its controls only stand there.
import { ChevronDown, ChevronRight, Plus } from 'lucide-react';
import { useState } from 'react';
import type { Clock } from '../../../lib/clock';
import { palette, portalColor } from '../../../lib/kit';
import { usePendingPortals, usePortalActivity, usePortals } from '../api/portals';
import {
  groupActivity,
  portalActivityPhrase,
  relativeTime,
  type Portal,
  type PortalActivity,
} from '../hooks/portal-rules';
import { PANEL, panelStyle, SMALL_BUTTON, smallButtonStyle } from './look';

const initial = (name: string) => (name ? name.charAt(0).toUpperCase() : '?');

function Initial({ name, color = palette.soft }: { readonly name: string; readonly color?: string }) {
  return (
    <span
      aria-hidden
      className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full text-sm font-semibold"
      style={{ background: palette.surface, border: `1px solid ${palette.border2}`, color }}
    >
      {initial(name)}
    </span>
  );
}

function SectionTitle({ children }: { readonly children: React.ReactNode }) {
  return (
    <h2 className="text-xs font-semibold tracking-wide uppercase" style={{ color: palette.muted }}>
      {children}
    </h2>
  );
}

function PendingRow({ portal }: { readonly portal: Portal }) {
  const name = portal.partner_user_name || 'Unknown';
  const invitedMe = !portal.is_host && portal.status === 'invited';
  return (
    <li className="flex items-center gap-3 py-2">
      <Initial name={name} />
      <div className="min-w-0 flex-1">
        <p className="text-sm" style={{ color: palette.heading }}>
          {name}
        </p>
        <p className="text-xs" style={{ color: palette.muted }}>
          {invitedMe ? 'Invited you to connect worlds' : 'Accepted your invite — confirm to sync'}
        </p>
      </div>
      {invitedMe ? (
        <>
          <button type="button" className={SMALL_BUTTON} style={smallButtonStyle}>
            Accept
          </button>
          <button type="button" className={SMALL_BUTTON} style={smallButtonStyle}>
            Decline
          </button>
        </>
      ) : portal.is_host && portal.status === 'accepted' ? (
        <button type="button" className={SMALL_BUTTON} style={smallButtonStyle}>
          Confirm
        </button>
      ) : null}
    </li>
  );
}

function WorldCard({ portal, locale }: { readonly portal: Portal; readonly locale?: string }) {
  const color = portalColor(portal.id);
  const name = portal.partner_user_name || 'Collaborator';
  const visited = portal.last_visited_at ? new Date(portal.last_visited_at) : null;
  return (
    <li className={PANEL} style={panelStyle}>
      <div className="flex items-center gap-3">
        <Initial name={name} color={color} />
        <div className="min-w-0 flex-1">
          <p className="truncate text-sm font-semibold" style={{ color: palette.heading }}>
            {name}
          </p>
          <p className="text-xs" style={{ color: palette.muted }}>
            Connected World
          </p>
        </div>
        <span
          className="rounded-full px-2 py-0.5 text-[10px] font-semibold"
          style={{ color, border: `1px solid ${color}`, background: `color-mix(in srgb, ${color} 15%, transparent)` }}
        >
          Synced
        </span>
      </div>
      <p className="text-xs" style={{ color: palette.secondary }}>
        {visited && !Number.isNaN(visited.getTime())
          ? `Visited ${visited.toLocaleDateString(locale)}`
          : 'Never visited'}
      </p>
    </li>
  );
}

function ActivityRow({
  event,
  now,
  locale,
}: {
  readonly event: PortalActivity;
  readonly now: number;
  readonly locale?: string;
}) {
  return (
    <li className="flex gap-3 py-1.5 text-sm">
      <span className="w-28 shrink-0 text-xs" style={{ color: palette.muted }}>
        {relativeTime(event.timestamp, now, locale)}
      </span>
      <span className="min-w-0 flex-1" style={{ color: palette.body }}>
        <span style={{ color: palette.heading }}>{event.actor_user_name}</span> {portalActivityPhrase(event.event_type)}
        {event.target_resource ? ` "${event.target_resource}"` : ''}
        <span className="ml-2 text-xs" style={{ color: palette.muted }}>
          via {event.partner}
        </span>
      </span>
    </li>
  );
}

function RecentActivity({
  events,
  now,
  locale,
}: {
  readonly events: readonly PortalActivity[];
  readonly now: number;
  readonly locale?: string;
}) {
  const [showOlder, setShowOlder] = useState(false);
  const groups = groupActivity(events, now);
  return (
    <section aria-label="Recent Activity" className="flex flex-col gap-2">
      <SectionTitle>Recent Activity</SectionTitle>
      {groups.map(({ group, events: inGroup }) =>
        group === 'Older' && !showOlder ? (
          <button
            key={group}
            type="button"
            onClick={() => setShowOlder(true)}
            className="self-start text-xs"
            style={{ color: palette.soft }}
          >
            View older activity ({inGroup.length} events)
          </button>
        ) : (
          <div key={group}>
            <h3 className="text-xs" style={{ color: palette.secondary }}>
              {group}
            </h3>
            <ul>
              {inGroup.map((event) => (
                <ActivityRow key={`${event.partner}-${event.id}`} event={event} now={now} locale={locale} />
              ))}
            </ul>
          </div>
        ),
      )}
    </section>
  );
}

export function PortalsPage({ clock, locale }: { readonly clock: Clock; readonly locale?: string }) {
  const portals = usePortals();
  const pending = usePendingPortals();
  const all = portals.data ?? [];
  const waiting = pending.data ?? [];
  const connected = all.filter((portal) => portal.status === 'synced');
  const sent = all.filter((portal) => portal.status === 'invited' && portal.is_host);
  const activity = usePortalActivity(connected);
  const [sentOpen, setSentOpen] = useState(true);
  const loading = portals.isPending || pending.isPending;
  const empty = !loading && all.length === 0 && waiting.length === 0;
  const events = activity.data ?? [];

  return (
    <div className="flex flex-col gap-6 px-6 py-5">
      <header className="flex items-center justify-between gap-4">
        <div>
          <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
            Portals
          </h1>
          <p className="text-sm" style={{ color: palette.muted }}>
            Connect worlds, share knowledge, collaborate.
          </p>
        </div>
        <button type="button" className={SMALL_BUTTON} style={smallButtonStyle}>
          Invite
        </button>
      </header>
      {waiting.length > 0 ? (
        <section aria-label="Needs Your Action">
          <SectionTitle>Needs Your Action</SectionTitle>
          <ul>
            {waiting.map((portal) => (
              <PendingRow key={portal.id} portal={portal} />
            ))}
          </ul>
        </section>
      ) : null}
      {connected.length > 0 ? (
        <section aria-label="Connected Worlds" className="flex flex-col gap-2">
          <SectionTitle>Connected Worlds</SectionTitle>
          <ul className="grid grid-cols-[repeat(auto-fill,minmax(220px,1fr))] gap-3">
            {connected.map((portal) => (
              <WorldCard key={portal.id} portal={portal} locale={locale} />
            ))}
          </ul>
        </section>
      ) : null}
      {sent.length > 0 ? (
        <section aria-label="Sent Invites">
          <button
            type="button"
            aria-expanded={sentOpen}
            onClick={() => setSentOpen((open) => !open)}
            className="flex items-center gap-1 text-xs font-semibold tracking-wide uppercase"
            style={{ color: palette.muted }}
          >
            {sentOpen ? <ChevronDown size={12} /> : <ChevronRight size={12} />}
            Sent Invites ({sent.length})
          </button>
          {sentOpen ? (
            <ul>
              {sent.map((portal) => (
                <li key={portal.id} className="flex items-center gap-3 py-2 text-sm">
                  <span className="min-w-0 flex-1 truncate" style={{ color: palette.body }}>
                    {portal.partner_email || portal.partner_user_name || 'Unknown'}
                  </span>
                  <span className="text-xs" style={{ color: palette.amber }}>
                    pending
                  </span>
                  <button type="button" className={SMALL_BUTTON} style={smallButtonStyle}>
                    Cancel
                  </button>
                </li>
              ))}
            </ul>
          ) : null}
        </section>
      ) : null}
      {events.length > 0 ? <RecentActivity events={events} now={clock.now()} locale={locale} /> : null}
      {empty ? (
        <div className="flex flex-col items-center gap-2 py-16 text-center">
          <p className="text-base font-semibold" style={{ color: palette.heading }}>
            No portals yet
          </p>
          <p className="text-sm" style={{ color: palette.muted }}>
            Invite someone to connect your worlds and start collaborating.
          </p>
          <button type="button" className={`${SMALL_BUTTON} mt-2 flex items-center`} style={smallButtonStyle}>
            <Plus size={12} /> Invite
          </button>
        </div>
      ) : null}
    </div>
  );
}

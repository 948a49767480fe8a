// The top bar's two drop-down panels: recent notifications and the profile menu.
import type { ReactNode } from 'react';
import { palette, shadows, surfaces } from '../../../lib/kit';
import type { AppNotification } from '../../../stores/notification-store';
import { notificationAge, notificationDotColor } from '../hooks/top-bar-rules';

/** Panels sit this far from the window's top and right. */
export const PANEL_TOP = 56;
export const PANEL_RIGHT = 16;
const LISTED = 12;

function BarPanelFrame({ label, width, children }: { label: string; width: number; children: ReactNode }) {
  return (
    <div
      role="dialog"
      aria-label={label}
      className="fixed z-[80] overflow-hidden rounded-xl"
      style={{
        top: PANEL_TOP,
        right: PANEL_RIGHT,
        width,
        background: surfaces.dropdown.background,
        backdropFilter: surfaces.dropdown.backdropFilter,
        border: `1px solid ${palette.border2}`,
        boxShadow: shadows.dropdown,
      }}
    >
      {children}
    </div>
  );
}

export function NotificationsPanel({ notifications, now }: { notifications: readonly AppNotification[]; now: number }) {
  return (
    <BarPanelFrame label="Notifications" width={340}>
      <div className="flex items-baseline justify-between px-4 pb-2 pt-3">
        <h2 className="text-[13px] font-semibold" style={{ color: palette.heading }}>
          Notifications
        </h2>
        {notifications.length > 0 && (
          <span className="text-[11px]" style={{ color: palette.muted }}>
            {notifications.length} recent
          </span>
        )}
      </div>
      {notifications.length === 0 ? (
        <p className="px-4 pb-4 text-[12px] leading-relaxed" style={{ color: palette.muted }}>
          Nothing here yet — Olvy surfaces activity, results, and requests as they happen.
        </p>
      ) : (
        <ul className="max-h-[60vh] overflow-y-auto pb-2">
          {notifications.slice(0, LISTED).map((item) => (
            <li key={item.id} className="flex gap-2.5 px-4 py-2">
              <span
                aria-hidden
                data-dot-color={notificationDotColor(item.type)}
                className="mt-1.5 h-2 w-2 shrink-0 rounded-full"
                style={{ background: notificationDotColor(item.type) }}
              />
              <div className="min-w-0 flex-1">
                <div className="flex items-baseline justify-between gap-2">
                  <strong className="truncate text-[12px] font-semibold" style={{ color: palette.heading }}>
                    {item.agentName}
                  </strong>
                  <span className="shrink-0 text-[10px]" style={{ color: palette.muted }}>
                    {notificationAge(item.timestamp, now)}
                  </span>
                </div>
                <p className="line-clamp-2 text-[12px] leading-snug" style={{ color: palette.secondary }}>
                  {item.summary}
                </p>
              </div>
            </li>
          ))}
        </ul>
      )}
    </BarPanelFrame>
  );
}

export interface ProfileMenuItem {
  readonly label: string;
  readonly run: () => void;
  readonly danger?: boolean;
}

export function ProfileMenu({
  name,
  email,
  items,
}: {
  name: string;
  email: string;
  items: readonly ProfileMenuItem[];
}) {
  return (
    <BarPanelFrame label="Profile menu" width={240}>
      <div className="px-4 pb-2 pt-3" style={{ borderBottom: `1px solid ${palette.border}` }}>
        <div data-profile-name className="truncate text-[13px] font-semibold" style={{ color: palette.heading }}>
          {name}
        </div>
        {email !== '' && (
          <div className="truncate text-[11px]" style={{ color: palette.muted }}>
            {email}
          </div>
        )}
      </div>
      <ul role="menu" aria-label="Profile" className="p-1.5">
        {items.map((item) => (
          <li key={item.label} role="none">
            <button
              type="button"
              role="menuitem"
              onClick={item.run}
              className="w-full rounded-lg px-3 py-2 text-left text-[13px] hover:bg-white/5"
              style={{ color: item.danger ? palette.red : palette.body }}
            >
              {item.label}
            </button>
          </li>
        ))}
      </ul>
    </BarPanelFrame>
  );
}

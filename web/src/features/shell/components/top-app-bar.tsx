// The bar over the shell's main column: the brand, the jump palette, recent
// notifications, the way back to the world, and the profile menu.
import { OPEN_GETTING_STARTED_EVENT } from '../../../stores/getting-started-store';
import { Bell, Globe, Search } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { systemClock, type Clock } from '../../../lib/clock';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { palette } from '../../../lib/kit';
import { useAuthStore } from '../../../stores/auth-store';
import { useNotificationStore } from '../../../stores/notification-store';
import { goHomeToOlvy } from '../hooks/go-home';
import type { ViewEntry } from '../hooks/shell-rules';
import { hasUnseen, profileInitial, togglePanel, type BarPanel } from '../hooks/top-bar-rules';
import { NotificationsPanel, ProfileMenu } from './bar-panels';
import { JumpPalette } from './jump-palette';

export { goHomeToOlvy };

/** The bar's height; the world layer starts below it. */
export const TOP_STRIP_HEIGHT = 48;
export { OPEN_GETTING_STARTED_EVENT };
const BRAND_COLOR = '#FF6D00';

export interface TopAppBarProps {
  readonly activeNav: string;
  readonly views: readonly ViewEntry[];
  /** Personal workspaces: the palette lists the world's companions too. */
  readonly showCompanions: boolean;
  readonly onNavigate: (view: string) => void;
  readonly onOpenHelp: () => void;
  readonly clock?: Clock;
  /** Loads a page of the app afresh. */
  readonly loadPage?: (path: string) => void;
}

interface Branding {
  readonly org_name?: unknown;
  readonly accent_color?: unknown;
  readonly powered_by?: unknown;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const loadWholePage = (path: string) => window.location.assign(path);

function Trademark({ children }: { children: ReactNode }) {
  return (
    <>
      {children}
      <sup className="ml-px text-[0.55em]">TM</sup>
    </>
  );
}

function Brand({ branding }: { branding: Branding | null }) {
  const orgName = text(branding?.org_name).trim();
  const color = text(branding?.accent_color) || BRAND_COLOR;
  return (
    <div className="flex min-w-0 flex-col justify-center leading-tight" data-brand>
      <span className="truncate font-mono text-[13px] font-bold tracking-[0.12em]" style={{ color }}>
        {orgName || <Trademark>OLVY_OS</Trademark>}
      </span>
      {orgName !== '' && branding?.powered_by !== false && (
        <span className="font-mono text-[9px] tracking-[0.1em]" style={{ color: 'rgba(255,255,255,0.20)' }}>
          Powered by <Trademark>OLVY_OS</Trademark>
        </span>
      )}
    </div>
  );
}

function BarButton({
  label,
  pressed,
  onClick,
  children,
  extra,
}: {
  label: string;
  pressed?: boolean;
  onClick: () => void;
  children: ReactNode;
  extra?: Record<string, string>;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      aria-expanded={pressed}
      onClick={onClick}
      className="relative flex h-8 w-8 shrink-0 items-center justify-center rounded-lg hover:bg-white/5"
      style={{ color: pressed ? palette.heading : palette.secondary }}
      {...extra}
    >
      {children}
    </button>
  );
}

export default function TopAppBar({
  activeNav,
  views,
  showCompanions,
  onNavigate,
  onOpenHelp,
  clock = systemClock,
  loadPage = loadWholePage,
}: TopAppBarProps) {
  const user = useCurrentUser();
  const logout = useAuthStore((state) => state.logout);
  const notifications = useNotificationStore((state) => state.notifications);
  const [open, setOpen] = useState<BarPanel>('none');
  const [seenId, setSeenId] = useState<string | null>(null);
  const newestId = notifications[0]?.id;

  useEffect(() => {
    if (open === 'none') return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen('none');
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);

  const choose = (panel: Exclude<BarPanel, 'none'>) => {
    const next = togglePanel(open, panel);
    if (next === 'notifications') setSeenId(newestId ?? null);
    setOpen(next);
  };
  const close = () => setOpen('none');
  const closeFirst = (run: () => void) => () => {
    close();
    run();
  };

  const name = text(user?.name);
  const avatar = text(user?.avatar_url);
  const profileItems = [
    { label: 'Settings', run: closeFirst(() => onNavigate('settings')) },
    { label: 'Getting started', run: closeFirst(() => window.dispatchEvent(new Event(OPEN_GETTING_STARTED_EVENT))) },
    { label: 'Help & tour', run: closeFirst(onOpenHelp) },
    {
      label: 'Log out',
      danger: true,
      // The session is ended through the store, which revokes the refresh
      // token with the cloud before the page leaves.
      run: closeFirst(() => void logout().finally(() => loadPage('/login'))),
    },
  ];

  return (
    <header
      className="flex shrink-0 items-center gap-3 px-4"
      style={{ height: TOP_STRIP_HEIGHT, borderBottom: `1px solid ${palette.border}` }}
    >
      <Brand branding={(user?.org_branding as Branding | undefined) ?? null} />
      <div className="flex-1" />
      <div className="flex items-center gap-1.5">
        <BarButton label="Jump to a companion or view" pressed={open === 'search'} onClick={() => choose('search')}>
          <Search size={16} aria-hidden />
        </BarButton>
        <BarButton label="Notifications" pressed={open === 'notifications'} onClick={() => choose('notifications')}>
          <Bell size={16} aria-hidden />
          {hasUnseen(newestId, seenId) && (
            <span
              data-unseen-dot
              aria-hidden
              className="absolute right-1.5 top-1.5 h-2 w-2 rounded-full"
              style={{ background: palette.accent }}
            />
          )}
        </BarButton>
        <BarButton
          label="WORLD"
          onClick={goHomeToOlvy}
          extra={{
            'data-walkthrough-id': 'world',
            'data-walkthrough-tooltip': 'Your world — Olvy, your companions, and everything they make.',
          }}
        >
          <Globe size={16} aria-hidden />
        </BarButton>
        <button
          type="button"
          aria-label="Profile"
          title="Profile"
          aria-expanded={open === 'profile'}
          onClick={() => choose('profile')}
          data-walkthrough-id="profile"
          data-walkthrough-tooltip="Settings, help, and this tour live under your profile."
          className="ml-1 flex h-7 w-7 shrink-0 items-center justify-center overflow-hidden rounded-full text-[12px] font-semibold"
          style={{ background: palette.surface, border: `1px solid ${palette.border2}`, color: palette.heading }}
        >
          {avatar ? <img src={avatar} alt="" className="h-full w-full object-cover" /> : profileInitial(name)}
        </button>
      </div>

      {/* Over every layer of the page, the drawer's included. */}
      {open !== 'none' &&
        createPortal(
          <>
            {(open === 'notifications' || open === 'profile') && (
              <div
                data-panel-dismiss
                aria-hidden
                className="fixed inset-x-0 bottom-0 z-[79]"
                style={{ top: TOP_STRIP_HEIGHT }}
                onClick={close}
              />
            )}
            {open === 'notifications' && <NotificationsPanel notifications={notifications} now={clock.now()} />}
            {open === 'profile' && (
              <ProfileMenu name={name || 'Your account'} email={text(user?.email)} items={profileItems} />
            )}
            {open === 'search' && (
              <JumpPalette
                views={views}
                activeNav={activeNav}
                showCompanions={showCompanions}
                onNavigate={onNavigate}
                onClose={close}
              />
            )}
          </>,
          document.body,
        )}
    </header>
  );
}

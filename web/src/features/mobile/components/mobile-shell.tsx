// The narrow-window shell of a business workspace: the organisation's header,
// one tab's view at a time (home, phone, SMS, calendar) and the tab bar. The
// views come from the route, since features never import one another.
import { Suspense, useEffect, useState, type ComponentType, type ReactNode } from 'react';
import { Calendar, Home, MessageSquare, Phone, type LucideIcon } from 'lucide-react';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts, palette } from '../../../lib/kit';
import { NAVIGATE_EVENT } from '../../../lib/page/navigate';
import {
  brandingOf,
  handOffOf,
  MOBILE_FADE_MS,
  MOBILE_TABS,
  NO_HAND_OFF,
  type HandOff,
  type MobileTab,
} from '../hooks/mobile-rules';

/** The tab views the route hands in; a tab without one shows a muted line naming it. */
export interface MobileViews {
  readonly Home?: ComponentType;
  readonly Phone?: ComponentType<{ readonly number: string; readonly callId: string }>;
  readonly Sms?: ComponentType<{ readonly number: string; readonly name: string }>;
  readonly Calendar?: ComponentType;
}

const ICONS: Readonly<Record<MobileTab, LucideIcon>> = {
  dashboard: Home,
  phone: Phone,
  sms: MessageSquare,
  calendar: Calendar,
};

export function MobileShell({
  views = {},
  clock = systemClock,
}: {
  readonly views?: MobileViews;
  readonly clock?: Clock;
}) {
  const user = useCurrentUser();
  const brand = brandingOf(user?.org_branding);
  const [tab, setTab] = useState<MobileTab>('dashboard');
  const [handOff, setHandOff] = useState<HandOff>(NO_HAND_OFF);

  useEffect(() => {
    const onNavigate = (event: Event) => {
      const next = handOffOf((event as CustomEvent<unknown>).detail);
      if (!next) return;
      setHandOff(next.handOff);
      setTab(next.tab);
    };
    window.addEventListener(NAVIGATE_EVENT, onNavigate);
    return () => window.removeEventListener(NAVIGATE_EVENT, onNavigate);
  }, []);

  const render = (id: MobileTab): ReactNode => {
    const label = MOBILE_TABS.find((entry) => entry.id === id)?.label ?? '';
    const missing = (
      <p className="p-6 text-center text-sm" style={{ color: palette.muted }}>
        {label}
      </p>
    );
    const { Home: HomeView, Phone: PhoneView, Sms, Calendar: CalendarView } = views;
    switch (id) {
      case 'dashboard':
        return HomeView ? <HomeView /> : missing;
      case 'phone':
        return PhoneView ? <PhoneView number={handOff.number} callId={handOff.callId} /> : missing;
      case 'sms':
        return Sms ? <Sms number={handOff.number} name={handOff.name} /> : missing;
      case 'calendar':
        return CalendarView ? <CalendarView /> : missing;
    }
  };

  return (
    <div className="flex h-dvh flex-col bg-black" style={{ fontFamily: fonts.sans }}>
      <header
        className="flex shrink-0 items-end justify-between gap-3 px-4 pb-3"
        style={{ height: 'calc(52px + env(safe-area-inset-top))', borderBottom: `1px solid ${palette.border}` }}
      >
        <span className="flex min-w-0 items-center gap-2">
          {brand.logoUrl && <img src={brand.logoUrl} alt="" className="size-6 rounded object-contain" />}
          <span
            className="truncate text-[13px] font-bold tracking-[0.18em] uppercase"
            style={{ color: brand.accent, fontFamily: fonts.mono }}
          >
            {brand.name}
          </span>
        </span>
        {brand.poweredBy && (
          <span className="shrink-0 text-[10px]" style={{ color: 'rgba(255,255,255,0.2)' }}>
            Powered by OLVY OS
          </span>
        )}
      </header>
      <main className="min-h-0 flex-1 overflow-y-auto">
        <FadingTab tab={tab} clock={clock} render={render} />
      </main>
      <nav
        aria-label="Tabs"
        className="flex shrink-0 items-start"
        style={{
          height: 'calc(64px + env(safe-area-inset-bottom))',
          background: 'rgba(5,5,6,0.85)',
          backdropFilter: 'blur(12px)',
          WebkitBackdropFilter: 'blur(12px)',
          borderTop: `1px solid ${palette.border}`,
        }}
      >
        {MOBILE_TABS.map((entry) => {
          const current = entry.id === tab;
          const Icon = ICONS[entry.id];
          return (
            <button
              key={entry.id}
              type="button"
              aria-current={current ? 'page' : undefined}
              onClick={() => setTab(entry.id)}
              className="flex flex-1 flex-col items-center gap-1 pt-2.5"
            >
              <Icon
                size={22}
                aria-hidden
                strokeWidth={current ? 2.2 : 1.5}
                style={{ color: current ? brand.accent : 'rgba(255,255,255,0.4)' }}
              />
              <span
                className={`text-[9px] uppercase ${current ? 'font-bold' : ''}`}
                style={{ color: current ? brand.accent : 'rgba(255,255,255,0.35)' }}
              >
                {entry.label}
              </span>
            </button>
          );
        })}
      </nav>
    </div>
  );
}

function TabSpinner() {
  return (
    <div role="status" aria-label="Loading" className="flex h-full items-center justify-center">
      <span
        className="size-6 animate-spin rounded-full border-2"
        style={{ borderColor: 'rgba(255,255,255,0.2)', borderTopColor: palette.accent }}
      />
    </div>
  );
}

/** The old tab fades out upwards, then the new one fades in from below. */
function FadingTab({
  tab,
  clock,
  render,
}: {
  readonly tab: MobileTab;
  readonly clock: Clock;
  readonly render: (tab: MobileTab) => ReactNode;
}) {
  const [shown, setShown] = useState(tab);
  const leaving = shown !== tab;
  useEffect(() => {
    if (!leaving) return;
    const timer = clock.setTimeout(() => setShown(tab), MOBILE_FADE_MS);
    return () => clock.clearTimeout(timer);
  }, [leaving, tab, clock]);
  return (
    <div
      key={shown}
      data-tab={shown}
      className="mobile-tab-in h-full"
      style={{
        opacity: leaving ? 0 : 1,
        transform: leaving ? 'translateY(-8px)' : undefined,
        transition: `opacity ${MOBILE_FADE_MS}ms ease, transform ${MOBILE_FADE_MS}ms ease`,
      }}
    >
      <Suspense fallback={<TabSpinner />}>{render(shown)}</Suspense>
    </div>
  );
}

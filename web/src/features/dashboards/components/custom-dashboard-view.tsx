// A card dashboard: loads the dashboard, keeps its cards on screen as the user
// changes them, saves each change back, and tells the assistant where the
// user is. The dialogs are drawn over the whole page.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { requestNavigation } from '../../../lib/page/navigate';
import { ACTIVE_DASHBOARD_KEY, pageStorage } from '../../../lib/page/page-storage';
import {
  SAVE_ACTIONS,
  dashboardKey,
  refreshNavigation,
  reportDashboardFocus,
  saveCards,
  useChangeIcon,
  useDashboard,
  useDeleteDashboard,
} from '../api/dashboard';
import { withCardConfig, withCardSize, type Dashboard, type DashboardCard } from '../hooks/cards';
import { createDelayedSave } from '../hooks/delayed-save';
import { activityOf, focusPathOf } from '../hooks/focus';
import type { Size } from '../hooks/grid-layout';
import { useDashboardId } from '../hooks/use-dashboard-id';
import { CardGrid } from './card-grid';
import { DashboardHeader } from './dashboard-header';
import type { DashboardMiniInput } from './dashboard-pieces';
import { SettingsDialog } from './settings-dialog';
import { SetupDialog } from './setup-dialog';

export interface CustomDashboardViewProps {
  /** The dashboard the view was opened with; the stored one when absent. */
  readonly dashboardId?: string;
  readonly MiniInput: DashboardMiniInput;
  readonly clock?: Clock;
}

/** The user's own copy of a dashboard, which cloud answers replace only where a change asks for it. */
interface Local {
  readonly id: string;
  readonly dashboard: Dashboard;
}

export function CustomDashboardView({ dashboardId, MiniInput, clock = systemClock }: CustomDashboardViewProps) {
  const shownId = useDashboardId(dashboardId);
  // A deleted dashboard is never shown again, whatever still names it.
  const [deleted, setDeleted] = useState<string | null>(null);
  const id = shownId === deleted ? null : shownId;
  const query = useDashboard(id);
  const client = useQueryClient();
  const [saver] = useState(() => createDelayedSave(clock));
  const [local, setLocal] = useState<Local | null>(null);
  const [setupOpen, setSetupOpen] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const changeIcon = useChangeIcon();
  const remove = useDeleteDashboard();

  const dashboard = local !== null && local.id === id ? local.dashboard : (query.data ?? null);
  // Pointer handlers and answers read the newest copy, not the one of their render.
  const newest = useRef<{ id: string | null; dashboard: Dashboard | null }>({ id, dashboard });
  useLayoutEffect(() => {
    newest.current = { id, dashboard };
  });

  const show = (forId: string, next: Dashboard) => {
    if (newest.current.id !== forId) return;
    newest.current = { id: forId, dashboard: next };
    setLocal({ id: forId, dashboard: next });
  };
  const changeCards = (make: (cards: readonly DashboardCard[]) => DashboardCard[]) => {
    const { id: forId, dashboard: current } = newest.current;
    if (forId === null || current === null) return null;
    const cards = make(current.cards);
    show(forId, { ...current, cards });
    return { id: forId, cards };
  };

  const saveLayout = (make: (cards: readonly DashboardCard[]) => DashboardCard[]) => {
    const save = changeCards(make);
    if (!save) return;
    saver.schedule(save.id, () => {
      void saveCards(client, SAVE_ACTIONS.layout, save).then((answer) => answer && refreshNavigation());
    });
  };
  const onMoved = (cards: DashboardCard[]) => saveLayout(() => cards);
  const onResized = (cardId: string, size: Size) => saveLayout((cards) => withCardSize(cards, cardId, size));
  const onRemove = (cardId: string) => {
    const save = changeCards((cards) => cards.filter((card) => card.id !== cardId));
    if (!save) return;
    void saveCards(client, SAVE_ACTIONS.remove, save).then((answer) => {
      if (!answer) return;
      show(save.id, answer);
      refreshNavigation();
    });
  };
  const onConfigChange = (cardId: string, config: Record<string, unknown>) => {
    const save = changeCards((cards) => withCardConfig(cards, cardId, config));
    if (!save) return;
    void saveCards(client, SAVE_ACTIONS.config, save).then((answer) => answer && show(save.id, answer));
  };
  const onIcon = (icon: string) => {
    setPickerOpen(false);
    if (!dashboard) return;
    const forId = dashboard.id;
    changeIcon.mutate(
      { id: forId, icon },
      {
        onSuccess: (answer) => {
          show(forId, answer);
          refreshNavigation();
        },
      },
    );
  };
  const onDelete = () => {
    if (!dashboard) return;
    const gone = dashboard.id;
    remove.mutate(gone, {
      onSuccess: (next) => {
        client.removeQueries({ queryKey: dashboardKey(gone) });
        setDeleted(gone);
        setLocal(null);
        if (pageStorage.get(ACTIVE_DASHBOARD_KEY) === gone) {
          if (next === null) pageStorage.remove(ACTIVE_DASHBOARD_KEY);
          else pageStorage.set(ACTIVE_DASHBOARD_KEY, next);
        }
        if (next !== null && dashboardId === gone) requestNavigation({ nav: `dash:${next}` });
        refreshNavigation();
        setConfirming(false);
        setSettingsOpen(false);
      },
    });
  };

  const loaded = query.data;
  useEffect(() => {
    if (loaded) reportDashboardFocus(loaded.id, loaded.name || null);
  }, [loaded?.id, loaded?.name]); // eslint-disable-line react-hooks/exhaustive-deps -- once per loaded dashboard
  const focusName = dashboard?.name;
  const focusId = dashboard?.id;
  useEffect(() => {
    if (focusId === undefined || focusName === undefined) return;
    const activity = activityOf({ setup: setupOpen, settings: settingsOpen });
    reportDashboardFocus(focusId, focusPathOf({ id: focusId, name: focusName }, activity));
  }, [focusId, focusName, setupOpen, settingsOpen]);

  const loading = id !== null && query.isPending;
  return (
    <section data-dashboard={id ?? ''} className="flex h-full min-h-0 flex-col">
      {loading && (
        <div data-placeholder className="m-6 h-40 animate-pulse rounded-xl" style={{ background: palette.surface }} />
      )}
      {!loading && dashboard && (
        <DashboardHeader
          dashboard={dashboard}
          MiniInput={MiniInput}
          pickerOpen={pickerOpen}
          onPicker={setPickerOpen}
          onIcon={onIcon}
          onSetup={() => setSetupOpen(true)}
          onSettings={() => setSettingsOpen(true)}
        />
      )}
      {!loading && (dashboard === null || dashboard.cards.length === 0) && (
        <EmptyState onSetup={() => setSetupOpen(true)} />
      )}
      {!loading && dashboard && dashboard.cards.length > 0 && (
        <CardGrid
          cards={dashboard.cards}
          onMoved={onMoved}
          onResized={onResized}
          onRemove={onRemove}
          onConfigChange={onConfigChange}
        />
      )}
      {setupOpen && <SetupDialog dashboard={dashboard} MiniInput={MiniInput} onClose={() => setSetupOpen(false)} />}
      {settingsOpen && dashboard && (
        <SettingsDialog
          dashboard={dashboard}
          confirming={confirming}
          deleting={remove.isPending}
          onConfirm={setConfirming}
          onDelete={onDelete}
          onClose={() => {
            setConfirming(false);
            setSettingsOpen(false);
          }}
        />
      )}
    </section>
  );
}

function EmptyState({ onSetup }: { readonly onSetup: () => void }) {
  return (
    <div className="flex flex-1 flex-col items-center justify-center gap-3 px-6 py-16 text-center">
      <h2 className="text-[16px] font-semibold" style={{ color: palette.heading }}>
        Empty dashboard
      </h2>
      <p className="max-w-[420px] text-[13px]" style={{ color: palette.muted }}>
        Add widgets to customize this view with live data from your integrations, system metrics, and more.
      </p>
      <button
        type="button"
        onClick={onSetup}
        className="mt-2 cursor-pointer rounded-lg px-4 py-2 text-[13px] font-semibold"
        style={{ background: palette.gradient, color: palette.page }}
      >
        Set Up Dashboard
      </button>
    </div>
  );
}

// A card dashboard's header: its icon (with the picker), its name, the request
// line to the assistant, and the set-up and settings buttons.
import { Settings } from 'lucide-react';
import { palette, surfaces, shadows } from '../../../lib/kit';
import { accentOfAgent } from '../../../stores/orb-themes';
import type { Dashboard } from '../hooks/cards';
import { DASHBOARD_ICONS, DashboardIcon } from './dashboard-icons';
import type { DashboardMiniInput } from './dashboard-pieces';

export interface DashboardHeaderProps {
  readonly dashboard: Dashboard;
  readonly MiniInput: DashboardMiniInput;
  readonly pickerOpen: boolean;
  readonly onPicker: (open: boolean) => void;
  readonly onIcon: (icon: string) => void;
  readonly onSetup: () => void;
  readonly onSettings: () => void;
}

const squareButton = 'flex h-9 w-9 shrink-0 cursor-pointer items-center justify-center rounded-lg hover:bg-white/10';

export function DashboardHeader({
  dashboard,
  MiniInput,
  pickerOpen,
  onPicker,
  onIcon,
  onSetup,
  onSettings,
}: DashboardHeaderProps) {
  return (
    <header className="flex items-center gap-3 px-4 pt-4">
      <div className="relative">
        <button
          type="button"
          title="Change icon"
          aria-expanded={pickerOpen}
          onClick={() => onPicker(!pickerOpen)}
          className={squareButton}
          style={{ color: palette.accent, border: `1px solid ${palette.border2}` }}
        >
          <DashboardIcon name={dashboard.icon} />
        </button>
        {pickerOpen && (
          <div
            role="listbox"
            aria-label="Dashboard icons"
            className="absolute top-11 left-0 z-20 grid w-[260px] grid-cols-6 gap-1 rounded-xl p-2"
            style={{ ...surfaces.dropdown, border: `1px solid ${palette.border2}`, boxShadow: shadows.dropdown }}
          >
            {DASHBOARD_ICONS.map(([key]) => (
              <button
                key={key}
                type="button"
                role="option"
                aria-label={key}
                aria-selected={key === dashboard.icon}
                onClick={() => onIcon(key)}
                className="flex h-9 w-9 cursor-pointer items-center justify-center rounded-md hover:bg-white/10"
                style={{ color: key === dashboard.icon ? palette.accent : palette.secondary }}
              >
                <DashboardIcon name={key} size={16} />
              </button>
            ))}
          </div>
        )}
      </div>
      <h1 className="min-w-0 shrink truncate text-[18px] font-semibold" style={{ color: palette.heading }}>
        {dashboard.name}
      </h1>
      <div className="min-w-[200px] flex-1">
        <MiniInput
          source="dashboard_config"
          placeholder="Tell Olvy how to set up this dashboard..."
          metadata={{ name: dashboard.name, id: dashboard.id }}
          indicatorColor={accentOfAgent('olvy')}
        />
      </div>
      {dashboard.cards.length > 0 && (
        <button
          type="button"
          onClick={onSetup}
          className="h-9 shrink-0 cursor-pointer rounded-lg px-3 text-[13px] hover:bg-white/10"
          style={{ color: palette.body, border: `1px solid ${palette.border2}` }}
        >
          Edit Dashboard
        </button>
      )}
      <button
        type="button"
        title="Dashboard settings"
        onClick={onSettings}
        className={squareButton}
        style={{ color: palette.secondary, border: `1px solid ${palette.border2}` }}
      >
        <Settings size={16} aria-hidden />
      </button>
    </header>
  );
}

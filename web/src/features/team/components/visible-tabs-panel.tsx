// The tabs one user sees: a switch per navigation tab.
import { ToggleSwitch } from '../../../components/settings-kit';
import { palette } from '../../../lib/kit';
import { NAV_TAB_SCOPES, tabShown, toggledScopes, type TeamUser } from '../hooks/team-rules';
import { PANEL, panelStyle } from './look';

export function VisibleTabsPanel({
  user,
  onToggle,
}: {
  readonly user: TeamUser;
  readonly onToggle: (scopes: string[] | null) => void;
}) {
  return (
    <section aria-label="Visible Tabs" className={`${PANEL} ml-12`} style={panelStyle}>
      <h3 className="text-xs font-semibold tracking-wide uppercase" style={{ color: palette.muted }}>
        Visible Tabs
      </h3>
      <ul className="grid grid-cols-2 gap-x-6 gap-y-2">
        {NAV_TAB_SCOPES.map((tab) => (
          <li key={tab.id} className="flex items-center justify-between gap-3 text-sm">
            <span style={{ color: palette.body }}>{tab.label}</span>
            <ToggleSwitch
              enabled={tabShown(user, tab.id)}
              label={tab.label}
              onClick={() => onToggle(toggledScopes(user.nav_scopes, tab.id))}
            />
          </li>
        ))}
      </ul>
    </section>
  );
}

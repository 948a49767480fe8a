// The strip above the content until the top bar comes: the views as buttons,
// who is signed in, and signing out.
import { Button } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { iconFor } from '../hooks/icons';
import type { ViewEntry } from '../hooks/shell-rules';

export const TOP_STRIP_HEIGHT = 48;

export interface TopStripProps {
  readonly views: readonly ViewEntry[];
  readonly active: string;
  readonly onNavigate: (view: string) => void;
  readonly userName: string;
  readonly onSignOut: () => void;
}

export function TopStrip({ views, active, onNavigate, userName, onSignOut }: TopStripProps) {
  return (
    <header
      className="flex shrink-0 items-center gap-3 px-4"
      style={{ height: TOP_STRIP_HEIGHT, borderBottom: `1px solid ${palette.border}` }}
    >
      <nav aria-label="Views" className="flex min-w-0 flex-1 items-center gap-1 overflow-x-auto">
        {views.map((view) => {
          const Icon = view.icon !== undefined ? iconFor(view.icon) : null;
          const pressed = view.id === active;
          return (
            <button
              key={view.id}
              type="button"
              title={view.tooltip}
              aria-pressed={pressed}
              data-view={view.id}
              onClick={() => onNavigate(view.id)}
              className="flex shrink-0 items-center gap-1.5 rounded-md px-2.5 py-1 text-[13px]"
              style={{
                color: pressed ? palette.heading : palette.muted,
                background: pressed ? palette.surface : 'transparent',
                border: `1px solid ${pressed ? palette.border2 : 'transparent'}`,
              }}
            >
              {Icon && <Icon size={14} aria-hidden />}
              {view.label}
            </button>
          );
        })}
      </nav>
      <strong data-testid="user-name" className="shrink-0 text-[13px]" style={{ color: palette.heading }}>
        {userName}
      </strong>
      <Button variant="secondary" onClick={onSignOut}>
        Sign out
      </Button>
    </header>
  );
}

// The rail of the seven settings sections; the current one is pressed.
import { fonts, palette } from '../../../lib/kit';
import { SECTIONS, type SectionId } from '../hooks/sections';

export interface SettingsRailProps {
  readonly section: SectionId;
  readonly onSection: (section: SectionId) => void;
  readonly width?: number;
}

export function SettingsRail({ section, onSection, width = 214 }: SettingsRailProps) {
  return (
    <nav
      aria-label="Settings sections"
      className="settings-scroll flex shrink-0 flex-col gap-0.5 overflow-y-auto"
      style={{ width, padding: '14px 10px', borderRight: '1px solid rgba(255,255,255,0.07)' }}
    >
      {SECTIONS.map(({ id, label, icon: Icon }) => {
        const current = id === section;
        return (
          <button
            key={id}
            type="button"
            aria-pressed={current}
            onClick={() => onSection(id)}
            className="relative flex items-center gap-2.5 rounded-lg text-left transition-[background,transform] duration-150 hover:bg-white/[0.045] motion-safe:hover:translate-x-px motion-safe:active:scale-[0.99]"
            style={{
              padding: '8px 10px',
              background: current ? 'rgba(255,255,255,0.055)' : undefined,
              border: `1px solid ${current ? 'rgba(255,255,255,0.08)' : 'transparent'}`,
              boxShadow: current ? 'inset 0 1px 0 rgba(255,255,255,0.05)' : undefined,
            }}
          >
            {current && (
              <span
                aria-hidden
                className="absolute inset-y-1.5 left-0 rounded-full"
                style={{ width: 2, background: palette.accent, boxShadow: `0 0 8px ${palette.accentGlow}` }}
              />
            )}
            <Icon
              size={14}
              strokeWidth={current ? 2 : 1.6}
              aria-hidden
              style={{ color: current ? palette.warm : palette.secondary }}
            />
            <span
              style={{
                fontFamily: fonts.sans,
                fontSize: 12.5,
                fontWeight: current ? 600 : 500,
                color: current ? palette.heading : palette.body,
              }}
            >
              {label}
            </span>
          </button>
        );
      })}
    </nav>
  );
}

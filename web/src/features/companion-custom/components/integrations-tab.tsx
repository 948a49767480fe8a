import { ToggleSwitch } from '../../../components/settings-kit';
import { palette } from '../../../lib/kit';
import type { ConnectedToolkit } from '../api/integrations';
import type { TabBodyProps } from './model-tab';
import { ChoiceCard } from './tab-parts';

const MODES = [
  {
    mode: 'all',
    title: 'All connected integrations',
    blurb: 'This companion can use everything your world has connected — the standard setup.',
  },
  {
    mode: 'selected',
    title: 'Only the ones I pick',
    blurb: 'This companion is limited to the integrations toggled below.',
  },
] as const;

export function IntegrationsChoice({
  config,
  save,
  saving,
  accent,
  connected,
}: TabBodyProps & { readonly connected: readonly ConnectedToolkit[] }) {
  const { mode, enabled } = config.integrations;
  const toggle = (toolkit: string) =>
    save({
      integrations: {
        mode: 'selected',
        enabled: enabled.includes(toolkit) ? enabled.filter((name) => name !== toolkit) : [...enabled, toolkit],
      },
    });

  return (
    <>
      <div className="flex flex-col gap-2">
        {MODES.map((choice) => (
          <ChoiceCard
            key={choice.mode}
            title={choice.title}
            blurb={choice.blurb}
            chosen={mode === choice.mode}
            disabled={saving}
            accent={accent}
            onPick={() => save({ integrations: { mode: choice.mode, enabled } })}
          />
        ))}
      </div>
      {mode === 'selected' &&
        (connected.length === 0 ? (
          <p style={{ fontSize: 12, color: palette.muted }}>
            Nothing is connected yet — connect integrations from your world&apos;s Integrations tab first.
          </p>
        ) : (
          <ul className="flex flex-col gap-1.5">
            {connected.map(({ toolkit, label }) => (
              <li key={toolkit} className="flex items-center justify-between gap-3" style={{ fontSize: 12.5 }}>
                <span style={{ color: palette.body }}>{label}</span>
                <ToggleSwitch
                  label={label}
                  enabled={enabled.includes(toolkit)}
                  disabled={saving}
                  color={accent}
                  onClick={() => toggle(toolkit)}
                />
              </li>
            ))}
          </ul>
        ))}
    </>
  );
}

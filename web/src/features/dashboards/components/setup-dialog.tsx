// "Set Up Dashboard": asking the assistant for widgets, with prompts to start from.
import { ModalFrame } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { accentOfAgent } from '../../../stores/orb-themes';
import type { DashboardMiniInput } from './dashboard-pieces';

export const ADD_WIDGET_PLACEHOLDER = 'Tell Olvy what you want to see...';

const PROMPTS: readonly (readonly [string, string])[] = [
  [
    'Build me a pro forma dashboard with monthly projections',
    'Tables, charts, and KPIs with formatted currency values',
  ],
  ['Show my Google Calendar events on a calendar widget', 'Syncs integration data on a recurring schedule'],
  ['Create a sales pipeline kanban board', 'Drag-and-drop board with custom columns and stages'],
  ['Show me a chart of weekly task completion trends', 'Line or area chart from system metrics'],
  ['Build a hiring tracker with candidates and stages', 'Data collection with kanban view and timeline'],
  ['Add 3 KPI gauges for revenue, satisfaction, and growth', 'Multi-gauge widget with thresholds and colors'],
];

const TIPS: readonly (readonly [string, string])[] = [
  ['Be specific', '"Show monthly revenue as a bar chart" beats "show me data"'],
  ['Name your data', 'Olvy creates data collections she can keep updated'],
  ['Connect integrations first', 'widgets can pull live data from connected services'],
];

/** Puts a prompt into the "add_widget" input as if typed there, so the input's own state follows. */
function putPrompt(text: string) {
  const input = document.querySelector<HTMLInputElement>(`input[placeholder="${ADD_WIDGET_PLACEHOLDER}"]`);
  if (!input) return;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  setValue?.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
  input.focus();
}

export interface SetupDialogProps {
  readonly dashboard: { readonly id: string; readonly name: string } | null;
  readonly MiniInput: DashboardMiniInput;
  readonly onClose: () => void;
}

export function SetupDialog({ dashboard, MiniInput, onClose }: SetupDialogProps) {
  const heading = (text: string) => (
    <h3 className="mb-2 text-[12px] font-semibold tracking-wide uppercase" style={{ color: palette.muted }}>
      {text}
    </h3>
  );
  return (
    <ModalFrame title="Set Up Dashboard" onClose={onClose} width={620}>
      <div className="flex flex-col gap-5">
        <MiniInput
          source="add_widget"
          placeholder={ADD_WIDGET_PLACEHOLDER}
          metadata={dashboard ? { name: dashboard.name, id: dashboard.id } : undefined}
          indicatorColor={accentOfAgent('olvy')}
          onSent={onClose}
        />
        <section>
          {heading('Building custom dashboards')}
          <p className="text-[13px] leading-relaxed" style={{ color: palette.body }}>
            Tell Olvy what you want to see and she&apos;ll create custom widgets with real data. She can build charts,
            tables, KPI dashboards, kanban boards, and more — all wired to your integrations and data sources.
          </p>
        </section>
        <section>
          {heading('Try these prompts')}
          <ul className="grid grid-cols-2 gap-2">
            {PROMPTS.map(([prompt, description]) => (
              <li key={prompt}>
                <button
                  type="button"
                  onClick={() => putPrompt(prompt)}
                  className="flex h-full w-full cursor-pointer flex-col gap-1 rounded-lg px-3 py-2 text-left hover:bg-white/5"
                  style={{ border: `1px solid ${palette.border}` }}
                >
                  <span className="text-[13px]" style={{ color: palette.heading }}>
                    &quot;{prompt}&quot;
                  </span>
                  <span className="text-[11px]" style={{ color: palette.muted }}>
                    {description}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </section>
        <section>
          {heading('Tips')}
          <ul className="flex flex-col gap-1 text-[12px]" style={{ color: palette.secondary }}>
            {TIPS.map(([phrase, text]) => (
              <li key={phrase}>
                <strong style={{ color: palette.heading }}>{phrase}</strong> — {text}
              </li>
            ))}
          </ul>
        </section>
      </div>
    </ModalFrame>
  );
}

// "Browsers Olvy can use": the browser part of the first-run machine step.
// Safari takes the user's word for its four settings; Chrome is ready once the
// extension has paired.
import { Button } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { useHostOs } from '../../../lib/page/host-platform';
import { SAFARI_STEPS, stepBrowsers } from '../hooks/browser-step';
import { useBrowserStep, type BrowserStepState } from '../hooks/use-browser-step';
import { Badge, hintStyle } from './pane-parts';
import { StepBridgeRow } from './step-bridge-row';

interface Props {
  /** Told whether the browsers let the step finish, each time that changes. */
  readonly onReadyChange?: (ready: boolean) => void;
  /** Told the whole state each time it changes. */
  readonly onStateChange?: (state: BrowserStepState) => void;
}

export function BrowserStep({ onReadyChange, onStateChange }: Props) {
  const os = useHostOs();
  const step = useBrowserStep(onReadyChange, onStateChange);
  return (
    <div role="group" aria-label="Browsers Olvy can use" className="flex flex-col gap-3">
      <div className="text-sm font-semibold" style={{ color: palette.heading }}>
        Browsers Olvy can use
      </div>
      {stepBrowsers(os).map((option) => {
        const checked = step.chosen.has(option.id);
        return (
          <button
            key={option.id}
            type="button"
            role="checkbox"
            aria-checked={checked}
            aria-label={option.label}
            onClick={() => step.toggle(option.id)}
            className="flex items-start gap-2 text-left"
          >
            <span
              aria-hidden
              className="mt-0.5 flex h-4 w-4 shrink-0 items-center justify-center rounded text-[11px]"
              style={{
                border: `1px solid ${checked ? palette.accent : palette.border2}`,
                color: palette.accent,
              }}
            >
              {checked ? '✓' : ''}
            </span>
            <span className="flex flex-col">
              <span className="text-sm" style={{ color: palette.body }}>
                {option.label}
              </span>
              <span className="text-xs" style={hintStyle}>
                {option.detail}
              </span>
            </span>
          </button>
        );
      })}
      {step.chosen.has('safari') && (
        <div role="group" aria-label="Safari — four small steps" className="flex flex-col gap-2">
          <div className="flex items-center gap-2">
            <span className="text-sm font-semibold" style={{ color: palette.heading }}>
              Safari — four small steps
            </span>
            {step.safariDone && <Badge>Set up</Badge>}
          </div>
          <ol className="flex list-decimal flex-col gap-1 pl-5">
            {SAFARI_STEPS.map(({ lead, detail }) => (
              <li key={lead} className="text-sm" style={{ color: palette.body }}>
                <span className="font-medium">{lead}</span>
                <span className="block text-xs" style={hintStyle}>
                  {detail}
                </span>
              </li>
            ))}
          </ol>
          {step.safariDone ? (
            <p className="text-sm" style={{ color: palette.green }}>
              Safari is set up.
            </p>
          ) : (
            <div className="flex items-center gap-3">
              <span className="text-xs" style={hintStyle}>
                Done with all four?
              </span>
              <Button variant="secondary" className="px-3 py-1" onClick={step.confirmSafari}>
                I&apos;ve done these
              </Button>
            </div>
          )}
        </div>
      )}
      {step.chosen.has('chrome') && (
        <StepBridgeRow active={step.accessOn} onConnectedChange={step.setExtensionConnected} />
      )}
    </div>
  );
}

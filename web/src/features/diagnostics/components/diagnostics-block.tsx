// The local activity log: where to find it, and the diagnostics to paste
// into a support request.
import { diagnosticsActions, type DiagnosticsActions } from '../api/diagnostics-actions';
import { useDiagnosticsActions, type Timers } from '../hooks/use-diagnostics-actions';

interface Props {
  readonly actions?: DiagnosticsActions;
  readonly timers?: Timers;
}

export function DiagnosticsBlock({ actions = diagnosticsActions, timers }: Props) {
  const { state, error, reveal, copy } = useDiagnosticsActions(actions, timers);
  const revealing = state === 'revealing';
  const copying = state === 'copying';
  return (
    <div className="diagnostics">
      <div className="diagnostics-row">
        <div>
          <div className="diagnostics-title">Local activity log</div>
          <p className="diagnostics-hint">
            What the app did on this machine — updates, machine access, the browser bridge. Never your conversations.
          </p>
        </div>
        <div className="diagnostics-actions">
          <button
            type="button"
            className="secondary"
            aria-label="Reveal the log file"
            aria-busy={revealing}
            disabled={copying}
            onClick={reveal}
          >
            Reveal log
          </button>
          <button
            type="button"
            className="secondary"
            aria-label="Copy diagnostics to the clipboard"
            aria-busy={copying}
            disabled={revealing}
            onClick={copy}
          >
            {state === 'copied' ? 'Copied' : 'Copy diagnostics'}
          </button>
        </div>
      </div>
      {state === 'error' && error !== null && (
        <p role="alert" className="error-text">
          {error}
        </p>
      )}
    </div>
  );
}

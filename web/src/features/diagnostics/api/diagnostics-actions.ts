// The two actions of the diagnostics block: showing the host's log file, and
// copying the diagnostics text.
import { copyDiagnostics } from '../../../lib/diagnostics';
import { revealLogFile } from '../../../lib/native';

export interface DiagnosticsActions {
  readonly reveal: () => Promise<void>;
  readonly copy: () => Promise<void>;
}

export const diagnosticsActions: DiagnosticsActions = {
  reveal: () => revealLogFile(),
  copy: () => copyDiagnostics(),
};

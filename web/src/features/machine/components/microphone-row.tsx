// The first-run row that turns the microphone on.
import type { Clock } from '../../../lib/clock';
import { microphoneProbe } from '../hooks/use-microphone-row';
import { StepPermissionRow } from './step-permission-row';

export function MicrophoneRow({
  onReading,
  clock,
}: {
  readonly onReading?: (on: boolean | null) => void;
  readonly clock?: Clock;
}) {
  return (
    <StepPermissionRow
      title="Hearing you"
      text="The microphone — so you can just talk to Olvy, and she can greet you out loud."
      probe={microphoneProbe}
      onReading={onReading}
      clock={clock}
    />
  );
}

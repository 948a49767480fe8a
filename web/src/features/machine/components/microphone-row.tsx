// The first-run row that turns the microphone on.
import { Button } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { usePlatformWords } from '../../../lib/page/host-platform';
import { useMicrophoneRow } from '../hooks/use-microphone-row';
import { Badge } from './pane-parts';

export function MicrophoneRow() {
  const words = usePlatformWords();
  const { on, enable, openSettings } = useMicrophoneRow();
  return (
    <div role="group" aria-label="Hearing you" className="flex items-center gap-3">
      <div className="flex flex-1 flex-col gap-0.5">
        <span className="text-sm font-semibold" style={{ color: palette.heading }}>
          Hearing you
        </span>
        <span className="text-xs" style={{ color: palette.muted }}>
          The microphone — so you can just talk to Olvy, and she can greet you out loud.
        </span>
      </div>
      {on === null && <Badge>Checking</Badge>}
      {on === true && <Badge>On</Badge>}
      {on === false && (
        <>
          <Button className="px-3 py-1" onClick={enable}>
            Enable
          </Button>
          <Button variant="secondary" className="px-3 py-1" onClick={() => void openSettings()}>
            {words.settingsApp}
          </Button>
        </>
      )}
    </div>
  );
}

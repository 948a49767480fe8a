// A first-run permission row: what it is for, then "On", "Checking", or
// "Enable" beside the settings app's button.
import { ExternalLink } from 'lucide-react';
import { useEffect } from 'react';
import { Button } from '../../../components/ui';
import type { Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { usePlatformWords } from '../../../lib/page/host-platform';
import { usePermissionRow, type PermissionProbe } from '../hooks/use-permission-row';
import { Badge } from './pane-parts';

export interface StepPermissionRowProps {
  readonly title: string;
  readonly text: string;
  readonly probe: PermissionProbe;
  readonly active?: boolean;
  /** Told each reading: null before the first. */
  readonly onReading?: (on: boolean | null) => void;
  readonly clock?: Clock;
}

export function StepPermissionRow({ title, text, probe, active = true, onReading, clock }: StepPermissionRowProps) {
  const words = usePlatformWords();
  const { on, enable, openSettings } = usePermissionRow(probe, active, clock);
  useEffect(() => {
    onReading?.(on);
  }, [on, onReading]);
  return (
    <div role="group" aria-label={title} className="flex items-center gap-3" style={{ opacity: active ? 1 : 0.5 }}>
      <div className="flex flex-1 flex-col gap-0.5">
        <span className="text-sm font-semibold" style={{ color: palette.heading }}>
          {title}
        </span>
        <span className="text-xs" style={{ color: palette.muted }}>
          {text}
        </span>
      </div>
      {on === null && <Badge>Checking</Badge>}
      {on === true && <Badge>On</Badge>}
      {on === false && (
        <>
          <Button className="px-3 py-1" disabled={!active} onClick={enable}>
            Enable
          </Button>
          <Button variant="secondary" className="px-3 py-1" disabled={!active} onClick={openSettings}>
            {words.settingsApp}
            <ExternalLink size={12} aria-hidden />
          </Button>
        </>
      )}
    </div>
  );
}

// The strip at the top of the main window while a companion drives or watches this machine.
import { palette, surfaces } from '../../../lib/kit';
import { Button } from '../../../components/ui';
import { useDrivingBanner } from '../hooks/use-driving-banner';
import { inDesktopShell } from '../hooks/use-shell';

export function DrivingBanner() {
  const desktop = inDesktopShell();
  const banner = useDrivingBanner(desktop);
  if (!desktop || !banner.visible) return null;
  const button =
    banner.mode === 'watching'
      ? { label: 'Stop watching', onClick: banner.stopWatching }
      : banner.mode === 'stopped'
        ? { label: 'Resume', onClick: banner.resume }
        : { label: 'Stop', onClick: banner.stop };
  return (
    <div
      role="status"
      aria-label="Driving indicator"
      data-mode={banner.mode}
      className="fixed inset-x-0 top-0 z-50 flex items-center justify-center gap-3 px-4 py-2 text-sm"
      style={{
        background: surfaces.card.background,
        borderBottom: `1px solid ${palette.border2}`,
        color: palette.body,
      }}
    >
      <span className="font-semibold" style={{ color: banner.mode === 'stopped' ? palette.red : palette.accent }}>
        {banner.label}
      </span>
      {banner.detail !== null && <span style={{ color: palette.secondary }}>{banner.detail}</span>}
      <Button variant="secondary" className="px-3 py-1" onClick={button.onClick}>
        {button.label}
      </Button>
    </div>
  );
}

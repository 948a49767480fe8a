// This machine: whether companions may see it, macOS's own permissions, who
// may reach it, which apps they may drive, and the diagnostics.
import type { ComponentType } from 'react';
import { palette } from '../../../lib/kit';
import { useHostOs, useLocalCapabilities, usePlatformWords } from '../../../lib/page/host-platform';
import { useMachineAccess } from '../api/machine-access';
import { useMachineAccessChanged, useSetMachineAccess } from '../hooks/use-machine-pane';
import { inDesktopShell } from '../hooks/use-shell';
import { AppGrantsSection } from './app-grants-section';
import { BrowserBridgeRow } from './browser-bridge-row';
import { CompanionsRow } from './companions-row';
import { hintStyle, PaneRow, Switch } from './pane-parts';
import { PermissionRow } from './permission-row';

interface Props {
  /** The diagnostics block, placed last; the page that composes the pane supplies it. */
  readonly Diagnostics?: ComponentType;
}

export function MachinePane({ Diagnostics }: Props) {
  if (!inDesktopShell()) return null;
  return <DesktopMachinePane Diagnostics={Diagnostics} />;
}

function DesktopMachinePane({ Diagnostics }: Props) {
  const words = usePlatformWords();
  const os = useHostOs();
  const capabilities = useLocalCapabilities();
  const access = useMachineAccess();
  const setAccess = useSetMachineAccess();
  useMachineAccessChanged();
  const accessOn = access.data?.enabled === true;
  const dimmed = !accessOn;
  const osPermissions =
    capabilities?.os_permissions === true || (os === 'macos' && typeof capabilities?.os_permissions !== 'boolean');
  const canAct = capabilities?.act === true;
  return (
    <div className="flex flex-col gap-4">
      <h3 className="text-sm font-semibold uppercase tracking-[0.08em]" style={{ color: palette.secondary }}>
        {words.thisMachineTitle}
      </h3>
      <PaneRow title="Machine access">
        <div className="flex items-start gap-3">
          <p className="flex-1 text-xs" style={hintStyle}>
            Let Olvy see {words.thisMachine} — screen reading only, nothing clicks or types. Terminals, System Settings,
            and password managers are never readable. Off means nothing on your machine is ever read.
          </p>
          {access.isError ? (
            <span className="text-xs">couldn&apos;t load</span>
          ) : (
            <Switch
              checked={accessOn}
              label="Machine access"
              disabled={access.isPending || access.isFetching || setAccess.isPending}
              onChange={() => setAccess.mutate(!accessOn)}
            />
          )}
        </div>
      </PaneRow>
      {osPermissions && (
        <>
          <PermissionRow
            kind="accessibility"
            title="macOS Accessibility"
            body="macOS's own permission for reading windows. Without it, Olvy sees nothing."
            listName="Accessibility"
            accessOn={accessOn}
            dimmed={dimmed}
          />
          <PermissionRow
            kind="screen_recording"
            title="Olvy's vision (Screen Recording)"
            body="macOS's own permission for capturing the screen. Without it, Olvy can't see what the accessibility reader misses."
            listName="Screen Recording"
            accessOn={accessOn}
            dimmed={dimmed}
          />
        </>
      )}
      <CompanionsRow accessOn={accessOn} dimmed={dimmed} />
      {canAct && <AppGrantsSection accessOn={accessOn} dimmed={dimmed} />}
      <BrowserBridgeRow dimmed={dimmed} />
      {Diagnostics && <Diagnostics />}
    </div>
  );
}

// One macOS permission: its state, and while machine access is on and it is off, the ways to turn it on.
import { useState } from 'react';
import { Button } from '../../../components/ui';
import { usePlatformWords } from '../../../lib/page/host-platform';
import type { OsKind } from '../api/grant-requests';
import { openPermissionSettings, requestPermission, usePermission } from '../api/permissions';
import { Badge, hintStyle, PaneRow } from './pane-parts';

interface Props {
  readonly kind: OsKind;
  readonly title: string;
  readonly body: string;
  readonly listName: string;
  readonly accessOn: boolean;
  readonly dimmed: boolean;
}

export function PermissionRow({ kind, title, body, listName, accessOn, dimmed }: Props) {
  const words = usePlatformWords();
  const status = usePermission(kind);
  const [asked, setAsked] = useState(false);
  const granted = status.data;
  const badge = granted === undefined ? 'checking' : granted ? 'granted' : 'not granted';
  return (
    <PaneRow title={title} dimmed={dimmed}>
      <p className="text-xs" style={hintStyle}>
        {body}
      </p>
      <div className="flex items-center gap-2">
        <Badge>{badge}</Badge>
        {accessOn && granted === false && (
          <>
            <Button
              className="px-3 py-1"
              onClick={() => {
                setAsked(true);
                void requestPermission(kind).catch(() => {});
              }}
            >
              Enable
            </Button>
            <Button
              variant="secondary"
              className="px-3 py-1"
              onClick={() => void openPermissionSettings(kind).catch(() => {})}
            >
              Open {words.settingsApp}
            </Button>
          </>
        )}
      </div>
      {accessOn && granted === false && (
        <p className="text-xs" style={hintStyle}>
          {asked
            ? `If no dialog appeared, macOS already lists Olvy OS in ${listName} — flip its toggle in ${words.settingsApp}. This row updates on its own.`
            : `Enable shows the system prompt and adds Olvy OS to the ${listName} list.`}
        </p>
      )}
    </PaneRow>
  );
}

// What is connected: an organisation data source or an integration connection,
// each with its status line and its actions.
import { Database, KeyRound } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { Button, ModalFrame } from '../../../components/ui';
import type { CatalogueToolkit, Connection } from '../../../lib/cloud/integrations';
import { palette } from '../../../lib/kit';
import { useDisconnectIntegration, useDropConnection, useRemoveSource, useSyncDataSource } from '../api/integrations';
import type { DataSource } from '../api/org-data';
import { connectionFace } from '../hooks/catalogue-rules';
import { sourceStatusLine, credentialName } from '../hooks/connected-rules';
import { ToolkitLogo } from './catalogue-parts';

function CardFrame({ children }: { readonly children: ReactNode }) {
  return (
    <li
      className="flex flex-col gap-3 rounded-xl p-4"
      style={{ background: palette.surface, border: `1px solid ${palette.border}` }}
    >
      {children}
    </li>
  );
}

function Heading({ logo, name, status }: { readonly logo: ReactNode; readonly name: string; readonly status: string }) {
  return (
    <div className="flex min-w-0 flex-1 items-center gap-3">
      {logo}
      <div className="flex min-w-0 flex-col">
        <span className="truncate text-[14px] font-semibold" style={{ color: palette.heading }}>
          {name}
        </span>
        <span className="text-[12px]" style={{ color: palette.muted }}>
          {status}
        </span>
      </div>
    </div>
  );
}

/** The interface's own mark for PropertyWare sources. */
function PropertyWareLogo() {
  return (
    <svg width={36} height={36} viewBox="0 0 36 36" role="img" aria-label="PropertyWare">
      <rect width={36} height={36} rx={8} fill="#1f5fa8" />
      <path d="M9 19 18 11l9 8v8H9z" fill="none" stroke="#fff" strokeWidth={2} strokeLinejoin="round" />
      <path d="M15.5 27v-5h5v5" fill="none" stroke="#fff" strokeWidth={2} />
    </svg>
  );
}

export function DataSourceCard({
  source,
  onAskDisconnect,
}: {
  readonly source: DataSource;
  readonly onAskDisconnect: (source: DataSource) => void;
}) {
  const sync = useSyncDataSource();
  const [credentialsOpen, setCredentialsOpen] = useState(false);
  const syncing = source.sync_status === 'syncing';
  const credentials = Object.entries(source.credentials_masked ?? {});
  const logo =
    source.source_type === 'propertyware' ? (
      <PropertyWareLogo />
    ) : (
      <span
        className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg"
        style={{ background: 'rgba(255,255,255,0.08)', color: palette.secondary }}
      >
        <Database size={18} aria-hidden />
      </span>
    );
  return (
    <CardFrame>
      <div className="flex flex-wrap items-center gap-2">
        <Heading logo={logo} name={source.label || source.source_type} status={sourceStatusLine(source)} />
        <Button variant="secondary" aria-expanded={credentialsOpen} onClick={() => setCredentialsOpen((was) => !was)}>
          <KeyRound size={14} aria-hidden /> Credentials
        </Button>
        <Button variant="secondary" disabled={syncing} onClick={() => void sync(source.id)}>
          {syncing ? 'Syncing...' : 'Sync'}
        </Button>
        {source.source_type !== 'propertyware' && (
          <Button variant="secondary" onClick={() => onAskDisconnect(source)}>
            Disconnect
          </Button>
        )}
      </div>
      {credentialsOpen && (
        <section
          aria-label="API Credentials"
          className="flex flex-col gap-1 rounded-lg p-3"
          style={{ background: 'rgba(0,0,0,0.25)' }}
        >
          <h3 className="text-[12px] font-semibold" style={{ color: palette.secondary }}>
            API Credentials
          </h3>
          {credentials.length === 0 ? (
            <p className="text-[12px]" style={{ color: palette.muted }}>
              No credentials configured.
            </p>
          ) : (
            credentials.map(([name, masked]) => (
              <p key={name} className="flex gap-3 text-[12px]">
                <span style={{ color: palette.muted }}>{credentialName(name)}</span>
                <span className="font-mono" style={{ color: palette.body }}>
                  {String(masked)}
                </span>
              </p>
            ))
          )}
        </section>
      )}
    </CardFrame>
  );
}

/** The confirmation before a data source is removed; busy while the request runs. */
export function DisconnectSourceDialog({
  source,
  onClose,
}: {
  readonly source: DataSource;
  readonly onClose: () => void;
}) {
  const remove = useRemoveSource();
  const busy = remove.isPending;
  const label = source.label || source.source_type;
  return (
    <ModalFrame
      title={`Disconnect ${label}?`}
      onClose={onClose}
      busy={busy}
      width={420}
      footer={
        <>
          <Button variant="secondary" disabled={busy} onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={busy} onClick={() => remove.mutate(source.id, { onSettled: onClose })}>
            {busy ? 'Disconnecting…' : 'Disconnect'}
          </Button>
        </>
      }
    >
      <p className="text-[13px]" style={{ color: palette.body }}>
        Its data will stop syncing and the connection is removed. You can connect it again later.
      </p>
    </ModalFrame>
  );
}

export function ConnectionCard({
  connection,
  toolkits,
  onConnect,
}: {
  readonly connection: Connection;
  readonly toolkits: readonly CatalogueToolkit[];
  readonly onConnect: (toolkit: string) => void;
}) {
  const disconnect = useDisconnectIntegration();
  const drop = useDropConnection();
  const face = connectionFace(connection, toolkits);
  const disconnecting = disconnect.isPending && disconnect.variables === face.toolkit;
  const status =
    connection.connected_at !== null
      ? `Connected — ${new Date(connection.connected_at).toLocaleDateString()}`
      : 'Connected';
  return (
    <CardFrame>
      <div className="flex flex-wrap items-center gap-2">
        <Heading logo={<ToolkitLogo name={face.name} logo={face.logo} />} name={face.name} status={status} />
        {connection.composio_toolkit !== '' && (
          <Button
            variant="secondary"
            onClick={() => void drop(connection.composio_toolkit).then(() => onConnect(connection.composio_toolkit))}
          >
            Reconnect
          </Button>
        )}
        <Button variant="secondary" disabled={disconnecting} onClick={() => disconnect.mutate(face.toolkit)}>
          {disconnecting ? '...' : 'Disconnect'}
        </Button>
      </div>
    </CardFrame>
  );
}

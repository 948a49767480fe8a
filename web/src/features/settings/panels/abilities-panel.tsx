// What Olvy can reach: this machine, the phone line, connected apps, the help
// she brings in and the marketplace. Read only; each line says where it is changed.
import { useQuery } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { Divider, ErrorLine, KitButton, LoadingLine, hintText } from '../../../components/settings-kit';
import { useConnections, type Connection } from '../../../lib/cloud/integrations';
import { machineAccessQuery } from '../../../lib/cloud/machine-access';
import { fonts, palette } from '../../../lib/kit';
import { requestNavigation } from '../../../lib/page/navigate';
import { usePlatformWords } from '../../../lib/page/host-platform';
import { agentConfigQuery, workerCapsQuery } from '../api/manner';
import { openSettingsAt } from '../hooks/settings-open';

/** "google_calendar" → "Google Calendar". */
export const appName = (toolkit: string) =>
  toolkit
    .replace(/[_-]/g, ' ')
    .split(' ')
    .filter(Boolean)
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');

const connectedApps = (rows: readonly Connection[]) =>
  rows.flatMap((row) => {
    if (row.status !== 'connected') return [];
    const name = row.composio_toolkit || row.provider;
    return name !== '' ? [appName(name)] : [];
  });

export function AbilitiesPanel() {
  const words = usePlatformWords();
  const integrations = useConnections();
  const machine = useQuery(machineAccessQuery());
  const agents = useQuery(agentConfigQuery());
  const caps = useQuery(workerCapsQuery());

  if (integrations.isPending || machine.isLoading) return <LoadingLine />;
  if (integrations.isError) {
    return (
      <div className="settings-frame flex flex-col gap-3">
        <ErrorLine text="Couldn't load your abilities." />
        <div>
          <KitButton small onClick={() => void integrations.refetch()}>
            Retry
          </KitButton>
        </div>
      </div>
    );
  }

  const machineWord = machine.data === undefined ? '—' : machine.data.enabled ? 'On' : 'Off';
  const phoneWord = agents.isError
    ? 'No'
    : agents.data === undefined
      ? '—'
      : agents.data.phone !== undefined && agents.data.phone !== null
        ? 'Yes'
        : 'No';
  const { max_per_job: most, job_credit_cap: credits } = caps.data ?? {};
  const capsText =
    typeof most === 'number' && typeof credits === 'number'
      ? `Up to ${most} per job · ${credits} credits per job`
      : '—';
  const apps = connectedApps(integrations.data);

  return (
    <div className="flex flex-col gap-4">
      <Line
        title={words.thisMachineTitle}
        hint="Open apps, read the screen, drive the browser — each asks you in place the first time."
        value={machineWord}
        link={<LinkButton onClick={() => openSettingsAt('machine')}>Manage in Settings</LinkButton>}
      />
      <Line title="Phone" value={phoneWord} />
      <Divider />
      <div className="flex flex-col gap-2">
        <Title text="Connected apps" />
        {apps.length === 0 ? (
          <p style={hintText}>Nothing connected yet.</p>
        ) : (
          <ul aria-label="Connected apps" className="flex flex-wrap gap-1.5">
            {apps.map((app) => (
              <li
                key={app}
                className="rounded-full px-2.5 py-0.5"
                style={{
                  fontSize: 11,
                  color: palette.body,
                  background: palette.surface,
                  border: `1px solid ${palette.border}`,
                }}
              >
                {app}
              </li>
            ))}
          </ul>
        )}
        <div>
          <LinkButton onClick={() => requestNavigation({ nav: 'integrations' })}>Connect more</LinkButton>
        </div>
      </div>
      <Divider />
      <Line
        title="Help"
        hint="She quietly brings in help for research and comparisons. These caps are enforced for you."
        value={capsText}
      />
      <Line
        title="Marketplace"
        value={
          <span
            className="rounded-full px-2 py-0.5"
            style={{ fontSize: 10.5, color: palette.muted, border: `1px dashed ${palette.border2}` }}
          >
            Coming soon
          </span>
        }
        link={<LinkButton onClick={() => requestNavigation({ nav: 'marketplace' })}>Have a look</LinkButton>}
      />
      <p style={hintText}>New abilities arrive with the marketplace. Turning one off stays in Settings.</p>
    </div>
  );
}

function Title({ text }: { text: string }) {
  return (
    <span style={{ fontFamily: fonts.sans, fontSize: 12.5, fontWeight: 600, color: palette.heading }}>{text}</span>
  );
}

function Line({ title, hint, value, link }: { title: string; hint?: string; value: ReactNode; link?: ReactNode }) {
  return (
    <div role="group" aria-label={title} className="flex items-start justify-between gap-4">
      <div className="min-w-0">
        <Title text={title} />
        {hint !== undefined && <p style={hintText}>{hint}</p>}
        {link}
      </div>
      <span className="shrink-0" style={{ fontFamily: fonts.mono, fontSize: 12, color: palette.heading }}>
        {value}
      </span>
    </div>
  );
}

function LinkButton({ onClick, children }: { onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" onClick={onClick} className="text-[12px] hover:underline" style={{ color: palette.warm }}>
      {children}
    </button>
  );
}

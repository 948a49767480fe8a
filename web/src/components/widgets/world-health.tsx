// The cloud's health and how busy the team is.
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { useSwarmAgents } from '../../lib/cloud/swarm-agents';
import { useHealthSnapshot } from '../../lib/widgets/system-feeds';
import { fill, StatusDot, type DotState } from './widget-kit';
import { useWidgetClock } from './widget-pieces';

export function WorldHealthWidget() {
  const health = useHealthSnapshot(useWidgetClock());
  const { agents } = useSwarmAgents();
  const snapshot = health.data;
  const dbDot: DotState = !snapshot ? 'offline' : snapshot.bus.connected ? 'ok' : 'error';
  const latency = snapshot?.bus.latency_ms;
  // Online only on an answer that says connected; a failed check is offline.
  const online = !health.isError && snapshot?.bus.connected === true;
  const working = agents.filter((agent) => agent.status === 'working').length;
  const capacity = agents.length === 0 ? 0 : Math.round((working / agents.length) * 100);
  return (
    <Card title="World Health" accent={tokens.green} style={fill}>
      <div className="flex flex-col gap-2.5 px-4 pb-4 text-[11px]">
        <Row label="Postgres" dot={dbDot} value={typeof latency === 'number' ? `${latency}ms` : '–'} />
        <Row label="API Server" dot={online ? 'ok' : 'error'} value={online ? 'ONLINE' : 'OFFLINE'} />
        <div className="mt-1 grid grid-cols-3 gap-2">
          <Figure label="AGENTS" value={String(agents.length)} />
          <Figure label="WORKING" value={String(working)} />
          <Figure label="CAPACITY" value={`${capacity}%`} />
        </div>
        <div className="h-1 overflow-hidden rounded" style={{ background: tokens.surface }}>
          <div data-capacity-bar className="h-full" style={{ width: `${capacity}%`, background: tokens.green }} />
        </div>
      </div>
    </Card>
  );
}

function Row({ label, dot, value }: { readonly label: string; readonly dot: DotState; readonly value: string }) {
  return (
    <div className="flex items-center gap-2">
      <StatusDot state={dot} />
      <span style={{ color: tokens.body }}>{label}</span>
      <span className="ml-auto font-mono" style={{ color: tokens.secondary }}>
        {value}
      </span>
    </div>
  );
}

export function Figure({ label, value, colour = tokens.heading }: { label: string; value: string; colour?: string }) {
  return (
    <div className="flex flex-col gap-0.5">
      <span className="text-[9px] tracking-[0.14em]" style={{ color: tokens.muted }}>
        {label}
      </span>
      <span className="font-mono text-[15px]" style={{ color: colour }}>
        {value}
      </span>
    </div>
  );
}

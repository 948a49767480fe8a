// The world's part of the chat engine and the tenant stream: what the chat's
// hooks do once the world's stores exist. Filled once per page.
import { systemClock, type Clock } from '../lib/clock';
import { registerHelperUpdate } from '../lib/cloud/helpers';
import type { EngineHooks } from '../features/chat/hooks/chat-engine';
import { engineHooks } from '../features/chat/hooks/page-engine';
import { streamHooks, type StreamHooks } from '../features/chat/hooks/stream-context';
import { useSwarmStore } from '../stores/swarm-store';
import { focusOrchestrator, openConfigure, pulseAgent, showPlace, showWorkerOrbs } from '../stores/swarm-reactions';

export function fillWorldHooks(stream: StreamHooks, engine: EngineHooks, clock: Clock = systemClock): void {
  stream.workerOrbs = showWorkerOrbs;
  stream.invalidateKnowledgeGraph = () => useSwarmStore.getState().invalidateKnowledgeGraph();
  stream.openConfigure = (section) => openConfigure(section, clock);
  stream.showPlace = showPlace;
  engine.dispatchPulse = pulseAgent;
  engine.focusOrchestrator = focusOrchestrator;
  engine.registerTheme = registerHelperUpdate;
}

fillWorldHooks(streamHooks, engineHooks);

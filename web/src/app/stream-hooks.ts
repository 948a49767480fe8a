// What the signed-in window's tenant stream hands to views outside the chat.
import type { StreamHooks } from '../features/chat/hooks/stream-context';
import { connectKnowledgeMirror, knowledgeMirrorEvent } from '../lib/knowledge-mirror';
import { machineAccessRequest } from '../features/machine/api/stream-requests';

/** The knowledge mirror's part: its connect step at every opening, and the knowledge and skill-pack events. */
export function fillKnowledgeMirrorHooks(hooks: StreamHooks): void {
  hooks.refreshKnowledgeMirror = () => void connectKnowledgeMirror();
  hooks.knowledgeMirrorEvent = (type, payload) => void knowledgeMirrorEvent(type, payload);
}

/** A companion's request to reach this machine becomes a card (the stream hands it over in the desktop shell only). */
export function fillMachineAccessHooks(hooks: StreamHooks): void {
  hooks.machineAccessRequest = machineAccessRequest;
}

import type { WsStatus } from '../../../stores/chat-store';

export const streamStatusText: Readonly<Record<WsStatus, string>> = {
  disconnected: 'Not connected',
  connecting: 'Connecting…',
  connected: 'Connected',
  error: 'Connection lost. Retrying…',
};

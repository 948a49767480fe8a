// Hands a question to the chat: opens the conversation drawer and fills its
// message field as if typed. Nothing is sent; the user reads it and sends.
import { systemClock, type Clock } from '../clock';
import { DRAWER_OPEN_EVENT } from '../../stores/conversation-drawer-store';

export const CHAT_INPUT_POLL_MS = 50;
export const CHAT_INPUT_TRIES = 20;

/** The drawer's message field, or a chat window's "Chat with …" field. */
function findChatInput(doc: Document): HTMLTextAreaElement | null {
  const fromDrawer = doc.querySelector('form[aria-label="Send a message"] textarea');
  if (fromDrawer instanceof HTMLTextAreaElement) return fromDrawer;
  for (const area of doc.querySelectorAll('textarea[aria-label]')) {
    if (area instanceof HTMLTextAreaElement && area.getAttribute('aria-label')?.startsWith('Chat with ')) return area;
  }
  return null;
}

function typeInto(area: HTMLTextAreaElement, text: string): void {
  // The prototype's setter, so React's value tracking sees a change and the composer takes it.
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')?.set;
  if (setter) setter.call(area, text);
  else area.value = text;
  area.dispatchEvent(new Event('input', { bubbles: true }));
  area.focus();
  area.setSelectionRange(text.length, text.length);
}

export interface SendToChatOptions {
  readonly clock?: Clock;
  readonly doc?: Document;
  readonly target?: EventTarget;
}

/** Opens the drawer, then looks for its field every 50 ms, 20 times at most. */
export function sendToChat(text: string, options: SendToChatOptions = {}): void {
  const { clock = systemClock, doc = document, target = window } = options;
  target.dispatchEvent(new CustomEvent(DRAWER_OPEN_EVENT, { detail: { source: 'search' } }));
  let tries = 0;
  const look = () => {
    tries += 1;
    const area = findChatInput(doc);
    if (area) typeInto(area, text);
    else if (tries < CHAT_INPUT_TRIES) clock.setTimeout(look, CHAT_INPUT_POLL_MS);
  };
  clock.setTimeout(look, CHAT_INPUT_POLL_MS);
}

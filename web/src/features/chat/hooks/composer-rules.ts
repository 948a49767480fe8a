// The composer's rules without rendering: which state it is in, what it shows
// then, and what a send takes out of the attachment list.

/** A file in the composer's list, from the moment it is picked until it is sent. */
export interface ComposerAttachment {
  /** The uploaded file's id once the upload is done. */
  readonly id: string;
  readonly name: string;
  readonly size: number;
  readonly uploading: boolean;
  /** Why the upload failed; such a file is never sent. */
  readonly error?: string | null;
}

export type ComposerState = 'login' | 'voice' | 'busy' | 'stopped' | 'idle';

export interface ComposerFacts {
  /** The local login failed for this companion. */
  readonly loginFailed: boolean;
  /** The live voice session is this companion's. */
  readonly voiceLocked: boolean;
  /** The companion is thinking or writing a reply. */
  readonly busy: boolean;
  /** The user stopped it and has not sent since. */
  readonly stopped: boolean;
}

/** The first that holds wins. */
export function composerState({ loginFailed, voiceLocked, busy, stopped }: ComposerFacts): ComposerState {
  if (loginFailed) return 'login';
  if (voiceLocked) return 'voice';
  if (busy) return 'busy';
  return stopped ? 'stopped' : 'idle';
}

export interface ComposerLook {
  readonly placeholder: string;
  /** The button's accessible name: send, stop, or why sending is refused. */
  readonly buttonLabel: string;
  readonly inputDisabled: boolean;
  /** The button stops the companion instead of sending. */
  readonly stops: boolean;
  readonly sendRefused: boolean;
}

export function composerLook(state: ComposerState, name: string): ComposerLook {
  switch (state) {
    case 'login':
      return {
        placeholder: 'Login to Claude Code to continue…',
        buttonLabel: 'Send',
        inputDisabled: true,
        stops: false,
        sendRefused: true,
      };
    case 'voice':
      return {
        placeholder: `You're talking to ${name} through voice`,
        buttonLabel: 'End voice mode to send messages',
        inputDisabled: false,
        stops: false,
        sendRefused: true,
      };
    case 'busy':
      return {
        placeholder: 'esc to stop',
        buttonLabel: `Stop ${name}`,
        inputDisabled: false,
        stops: true,
        sendRefused: false,
      };
    case 'stopped':
      return {
        placeholder: `Tell ${name} what to do instead…`,
        buttonLabel: 'Send',
        inputDisabled: false,
        stops: false,
        sendRefused: false,
      };
    case 'idle':
      return {
        placeholder: `Message ${name}...`,
        buttonLabel: 'Send',
        inputDisabled: false,
        stops: false,
        sendRefused: false,
      };
  }
}

export const ATTACHMENTS_ONLY_TEXT = 'See attached files';

export interface SendPlan {
  readonly text: string;
  readonly files: readonly string[];
  readonly attachmentMeta: ReadonlyArray<{ id: string; name: string; size: number }>;
  /** What stays in the list: the failed files. */
  readonly remaining: readonly ComposerAttachment[];
}

const uploaded = (file: ComposerAttachment) => !file.uploading && !file.error;

/** A send needs a text or an uploaded file, and no upload under way; null when there is nothing to send. */
export function planSend(draft: string, attachments: readonly ComposerAttachment[]): SendPlan | null {
  if (attachments.some((file) => file.uploading)) return null;
  const text = draft.trim();
  const ready = attachments.filter(uploaded);
  if (text === '' && ready.length === 0) return null;
  return {
    text: text === '' ? ATTACHMENTS_ONLY_TEXT : text,
    files: ready.map((file) => file.id),
    attachmentMeta: ready.map(({ id, name, size }) => ({ id, name, size })),
    remaining: attachments.filter((file) => !uploaded(file)),
  };
}

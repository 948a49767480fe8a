// The composer of the drawer and the chat window: one companion's input, its
// send and stop button, and the files picked for the next message.
import { useLayoutEffect, useRef, useState, type FormEvent, type KeyboardEvent, type ReactNode } from 'react';
import { palette } from '../../../lib/kit';
import { useChatStore } from '../../../stores/chat-store';
import { useVoiceStore } from '../../../stores/voice-store';
import { useChatEngine } from '../hooks/chat-engine-provider';
import { composerLook, composerState, planSend, type ComposerAttachment } from '../hooks/composer-rules';
import { LoginExpiredCard } from './login-expired-card';

export const INPUT_MAX_HEIGHT = 56;

const NO_ATTACHMENTS: readonly ComposerAttachment[] = [];

export interface ComposerProps {
  /** The conversation's slug. */
  readonly slug: string;
  /** The companion's display name. */
  readonly name: string;
  /** The companion id the voice session names when it talks to this companion. */
  readonly voiceId: string;
  /** The files for the next message; none when the view takes no files. */
  readonly attachments?: readonly ComposerAttachment[];
  readonly onAttachmentsChange?: (next: readonly ComposerAttachment[]) => void;
  /** Shown above the input while the local login failed for this companion; the login card unless given. */
  readonly loginNotice?: ReactNode;
  /** Shown above the notice and the input: the attachment chips. */
  readonly attachmentChips?: ReactNode;
  /** Before the input: the button that picks files. */
  readonly attachButton?: ReactNode;
  /** After a send; the view scrolls its feed to the end. */
  readonly onSent?: () => void;
}

export function Composer({
  slug,
  name,
  voiceId,
  attachments: files = NO_ATTACHMENTS,
  onAttachmentsChange,
  loginNotice,
  attachmentChips,
  attachButton,
  onSent,
}: ComposerProps) {
  const engine = useChatEngine();
  const [draft, setDraft] = useState('');
  const [stoppedSlug, setStoppedSlug] = useState<string | null>(null);
  const input = useRef<HTMLTextAreaElement>(null);

  const loginFailed = useChatStore((state) => state.byoAuthError?.agentSlug === slug);
  const busy = useChatStore((state) => state.thinkingAgent === slug || state.streamingTexts[slug] !== undefined);
  const voiceLocked = useVoiceStore((state) => state.awake && state.voiceCompanionId === voiceId);
  const state = composerState({ loginFailed, voiceLocked, busy, stopped: stoppedSlug === slug });
  const look = composerLook(state, name);

  // Grows with its content up to the cap, then scrolls.
  useLayoutEffect(() => {
    const area = input.current;
    if (!area) return;
    area.style.height = 'auto';
    area.style.height = `${Math.min(area.scrollHeight, INPUT_MAX_HEIGHT)}px`;
  }, [draft]);

  const send = () => {
    if (look.sendRefused) return;
    const plan = planSend(draft, files);
    if (plan === null) return;
    setDraft('');
    setStoppedSlug(null);
    if (plan.remaining.length !== files.length) onAttachmentsChange?.(plan.remaining);
    void engine.send(plan.text, slug, plan.files, { attachmentMeta: plan.attachmentMeta });
    onSent?.();
  };

  const stop = () => {
    setStoppedSlug(slug);
    void engine.cancel(slug);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // The window's own shortcuts (the space bar for voice, the switcher's keys) stay out of typing.
    event.stopPropagation();
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      send();
    } else if (event.key === 'Escape' && state === 'busy') {
      event.preventDefault();
      stop();
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (look.stops) stop();
    else send();
  };

  return (
    <div className="flex shrink-0 flex-col gap-2" data-composer-state={state}>
      {attachmentChips}
      {loginFailed && (loginNotice ?? <LoginExpiredCard slug={slug} />)}
      <form
        aria-label="Send a message"
        onSubmit={onSubmit}
        className="flex items-end gap-2 rounded-xl px-3 py-2"
        style={{ border: `1px solid ${palette.border2}`, background: palette.surface }}
      >
        {attachButton}
        <textarea
          ref={input}
          name="message"
          aria-label={`Message ${name}`}
          rows={1}
          value={draft}
          disabled={look.inputDisabled}
          placeholder={look.placeholder}
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={onKeyDown}
          className="min-h-[22px] flex-1 resize-none bg-transparent text-sm outline-none"
          style={{ maxHeight: INPUT_MAX_HEIGHT, overflowY: 'auto', color: palette.heading }}
        />
        <button
          type="submit"
          aria-label={look.buttonLabel}
          title={look.buttonLabel}
          disabled={look.inputDisabled || look.sendRefused}
          className="flex h-7 w-7 shrink-0 cursor-pointer items-center justify-center rounded-full disabled:cursor-default disabled:opacity-40"
          style={{ background: look.stops ? palette.border2 : palette.accent, color: palette.heading }}
        >
          {look.stops ? (
            <span aria-hidden className="block h-2.5 w-2.5 rounded-[2px]" style={{ background: palette.heading }} />
          ) : (
            <span aria-hidden>↑</span>
          )}
        </button>
      </form>
    </div>
  );
}

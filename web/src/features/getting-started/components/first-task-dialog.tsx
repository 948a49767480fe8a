// "Watch Olvy work": a few first tasks built for the user; picking one sends
// it to Olvy in the chat and ticks the step off.
import { useQueryClient } from '@tanstack/react-query';
import { ArrowRight, Globe, Laptop, Plug, Sparkles, X } from 'lucide-react';
import { useEffect, type ComponentType } from 'react';
import { fonts, palette, shadows, surfaces } from '../../../lib/kit';
import { DRAWER_SET_EVENT } from '../../../stores/conversation-drawer-store';
import { useGettingStartedStore } from '../../../stores/getting-started-store';
import { checklistKey, useChecklistChange } from '../api/checklist';
import { placeText, useFirstTaskSuggestions, useStartFirstTask, type FirstTaskSuggestion } from '../api/first-tasks';

const TOPOLOGY_CHAT_EVENT = 'olvy-topology-chat';

const KIND_ICONS: Record<string, ComponentType<{ size?: number; 'aria-hidden'?: boolean }>> = {
  integration: Plug,
  browser: Globe,
  local: Laptop,
};

export function FirstTaskDialog() {
  const suggestions = useFirstTaskSuggestions();
  const start = useStartFirstTask();
  const { mutate } = useChecklistChange();
  const queryClient = useQueryClient();
  const close = () => useGettingStartedStore.getState().closeOverlay();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') useGettingStartedStore.getState().closeOverlay();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const pick = (suggestion: FirstTaskSuggestion) =>
    start.mutate(suggestion, {
      onSuccess: (message) => {
        window.dispatchEvent(new CustomEvent(DRAWER_SET_EVENT, { detail: { open: true } }));
        window.dispatchEvent(new CustomEvent(TOPOLOGY_CHAT_EVENT, { detail: { agentSlug: 'olvy', message } }));
        mutate(
          { kind: 'complete', itemId: 'first_task' },
          { onError: () => void queryClient.invalidateQueries({ queryKey: checklistKey }) },
        );
        close();
      },
    });

  const list = suggestions.data ?? [];
  let content;
  if (suggestions.isPending) {
    content = [0, 1, 2].map((i) => (
      <div
        key={i}
        data-placeholder
        className="animate-pulse rounded-xl motion-reduce:animate-none"
        style={{ height: 54, background: 'rgba(255,255,255,0.05)', animationDelay: `${i * 0.15}s` }}
      />
    ));
  } else if (suggestions.isError || list.length === 0) {
    content = (
      <div className="flex flex-col items-start gap-3 py-2">
        <p style={{ fontSize: 13, color: palette.secondary }}>
          {"Couldn't think of one just now — ask Olvy anything instead."}
        </p>
        <button
          type="button"
          onClick={() => void suggestions.refetch()}
          className="rounded-md px-3 py-1.5"
          style={{ fontSize: 12.5, color: palette.heading, border: `1px solid ${palette.border2}` }}
        >
          Retry
        </button>
      </div>
    );
  } else {
    content = list.map((suggestion) => {
      const Icon = KIND_ICONS[suggestion.kind ?? ''] ?? Sparkles;
      const dimmed = start.isPending && start.variables?.id !== suggestion.id;
      return (
        <button
          key={suggestion.id}
          type="button"
          disabled={start.isPending}
          onClick={() => pick(suggestion)}
          className="flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-left enabled:hover:bg-white/5"
          style={{ border: `1px solid ${palette.border}`, opacity: dimmed ? 0.6 : 1 }}
        >
          <span
            className="flex size-8 shrink-0 items-center justify-center rounded-lg"
            style={{ background: 'rgba(255,109,0,0.12)', color: palette.accent }}
          >
            <Icon size={15} aria-hidden />
          </span>
          <span className="flex min-w-0 flex-1 flex-col gap-0.5">
            <span style={{ fontSize: 13.5, fontWeight: 600, color: palette.heading }}>{suggestion.title}</span>
            <span
              className="uppercase"
              style={{ fontFamily: fonts.mono, fontSize: 9, letterSpacing: '0.12em', color: palette.muted }}
            >
              {placeText(suggestion)}
            </span>
          </span>
          <ArrowRight size={14} aria-hidden style={{ color: palette.muted }} />
        </button>
      );
    });
  }

  return (
    <div
      className="fixed inset-0 flex items-center justify-center"
      style={{ ...surfaces.overlay, zIndex: 80 }}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div
        role="dialog"
        aria-modal
        aria-labelledby="first-task-title"
        className="flex flex-col gap-4 rounded-2xl p-5"
        style={{
          ...surfaces.modal,
          width: 'min(520px, calc(100vw - 32px))',
          border: `1px solid ${palette.border}`,
          boxShadow: shadows.modal,
          fontFamily: fonts.sans,
        }}
      >
        <div className="flex items-start gap-3">
          <div className="flex flex-1 flex-col gap-1">
            <span
              className="uppercase"
              style={{ fontFamily: fonts.mono, fontSize: 9.5, letterSpacing: '0.14em', color: palette.accent }}
            >
              Your first task
            </span>
            <h2 id="first-task-title" style={{ fontSize: 18, fontWeight: 600, color: palette.heading }}>
              Where Olvy could start
            </h2>
            <p style={{ fontSize: 13, lineHeight: 1.5, color: palette.secondary }}>
              {"Built from your interests, your goal and what's connected. Pick one and she gets going."}
            </p>
          </div>
          <button
            type="button"
            aria-label="Close"
            onClick={close}
            className="flex size-7 items-center justify-center rounded-full hover:bg-white/10"
            style={{ color: palette.muted }}
          >
            <X size={14} aria-hidden />
          </button>
        </div>
        <div className="flex flex-col gap-2">{content}</div>
      </div>
    </div>
  );
}

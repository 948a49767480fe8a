// The floating artifact window, mounted once by the shell: opens on the
// artifact-open request, minimizes to a chip, shares, and pops out into a
// window of its own.
import { useEffect, useRef, type ReactNode } from 'react';
import { ExternalLink, Minus, Share2, X } from 'lucide-react';
import { detachPanel } from '../../../lib/detached-panels';
import { useDraggableModal } from '../../../lib/draggable-modal';
import { palette, shadows, surfaces } from '../../../lib/kit';
import { useDetachedPanels } from '../../../stores/detached-panels';
import { useLibraryArtifact } from '../api/artifact';
import { artifactMetaLine, artifactWindowTitle, canShare } from '../hooks/artifact-rules';
import { textOf } from '../hooks/records';
import { useArtifactWindow } from '../hooks/use-artifact-window';
import { ArtifactWindowContent } from './artifact-window-content';
import { SharePopover } from './share-popover';

export const ARTIFACT_WINDOW_POS_KEY = 'olvy_artifact_window_pos';
const WIDTH = 560;

function HeaderButton({
  label,
  onClick,
  children,
  buttonRef,
}: {
  readonly label: string;
  readonly onClick: () => void;
  readonly children: ReactNode;
  readonly buttonRef?: React.Ref<HTMLButtonElement>;
}) {
  return (
    <button
      ref={buttonRef}
      type="button"
      title={label}
      aria-label={label}
      onClick={onClick}
      className="rounded p-1 hover:bg-white/10"
      style={{ color: palette.secondary }}
    >
      {children}
    </button>
  );
}

function useEscapeCloses(active: boolean, close: () => void) {
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active, close]);
}

/** The window over everything; nothing until an artifact is asked for. */
export function ArtifactWindow() {
  const state = useArtifactWindow();
  const id = state.request?.artifactId ?? null;
  const poppedOut = useDetachedPanels((panels) => id !== null && panels.keys.includes(`artifact:${id}`));
  const shown = id !== null && !poppedOut;
  useEscapeCloses(shown && !state.minimized, state.close);
  if (!shown) return null;
  return <OpenWindow key={id} id={id} state={state} />;
}

function OpenWindow({ id, state }: { readonly id: string; readonly state: ReturnType<typeof useArtifactWindow> }) {
  const { ref, position, onDragStart } = useDraggableModal<HTMLDivElement>(ARTIFACT_WINDOW_POS_KEY, WIDTH);
  const shareButton = useRef<HTMLButtonElement | null>(null);
  const artifact = useLibraryArtifact(id).data;
  const title = artifactWindowTitle(artifact, state.request?.companionName);
  const rawTitle = textOf(artifact?.title);
  const popOut = () =>
    void detachPanel({
      panelType: 'artifact',
      panelId: id,
      defaultTitle: rawTitle !== '' ? `Artifact — ${rawTitle}` : 'Artifact — Olvy OS',
      defaultWidth: WIDTH,
      defaultHeight: 620,
    });

  if (state.minimized) {
    return (
      <button
        type="button"
        title="Restore artifact window"
        onClick={state.restore}
        className="fixed bottom-6 left-1/2 z-[62] max-w-[320px] -translate-x-1/2 truncate rounded-full px-4 py-1.5 text-[12px]"
        style={{
          ...surfaces.dropdown,
          color: palette.body,
          border: `1px solid ${palette.border2}`,
          boxShadow: shadows.dropdown,
        }}
      >
        {title}
      </button>
    );
  }

  return (
    <div
      ref={ref}
      role="dialog"
      aria-label="Artifact"
      className="fixed z-[62] flex flex-col rounded-xl"
      style={{
        left: position.x,
        top: position.y,
        width: WIDTH,
        maxHeight: 'min(640px, 70vh)',
        ...surfaces.modal,
        border: `1px solid ${palette.border2}`,
        boxShadow: shadows.modal,
      }}
    >
      <header
        onMouseDown={onDragStart}
        className="flex shrink-0 cursor-move items-start gap-2 px-4 py-3"
        style={{ borderBottom: `1px solid ${palette.border}` }}
      >
        <div className="min-w-0 flex-1">
          <p className="text-[10px] font-semibold uppercase tracking-wider" style={{ color: palette.accent }}>
            Artifact
          </p>
          <h2 className="truncate text-[14px] font-semibold" style={{ color: palette.heading }}>
            {title}
          </h2>
          {artifact && (
            <p className="truncate text-[11px]" style={{ color: palette.muted }}>
              {artifactMetaLine(artifact)}
            </p>
          )}
        </div>
        {canShare(artifact) && (
          <HeaderButton label="Share" onClick={state.toggleShare} buttonRef={shareButton}>
            <Share2 size={14} aria-hidden />
          </HeaderButton>
        )}
        <HeaderButton label="Pop out to a separate window" onClick={popOut}>
          <ExternalLink size={14} aria-hidden />
        </HeaderButton>
        <HeaderButton label="Minimize" onClick={state.minimize}>
          <Minus size={14} aria-hidden />
        </HeaderButton>
        <HeaderButton label="Close" onClick={state.close}>
          <X size={14} aria-hidden />
        </HeaderButton>
      </header>
      {/* Outside the header, so a press inside the popover never starts a drag. */}
      <div className="relative z-10">
        {state.shareOpen && <SharePopover artifactId={id} onClose={state.closeShare} anchor={shareButton} />}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto rounded-b-xl">
        <ArtifactWindowContent artifactId={id} />
      </div>
    </div>
  );
}

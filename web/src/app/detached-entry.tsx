// A detached window's page: the detached shell with toasts of its own, a
// chat window with the engine of its own, an artifact's content, a canvas and
// the stored dashboard.
import { DetachedShell } from '../features/detached/components/detached-shell';
import { ToastHost } from '../features/approvals/components/toast-host';
import { ChatWindow } from '../features/chat/components/chat-window';
import { ChatEngineProvider } from '../features/chat/hooks/chat-engine-provider';
import { useComposerAttachments } from '../features/attachments/components/composer-attachments';
import { ArtifactWindowContent } from '../features/library/components/artifact-window-content';
import { CanvasPanel, DashboardPanel } from './dashboard-panel';

function ChatPanel({ companionId }: { readonly companionId?: string }) {
  return (
    <ChatEngineProvider>
      <ChatWindow companionId={companionId} useFiles={useComposerAttachments} />
    </ChatEngineProvider>
  );
}

export function DetachedEntry() {
  return (
    <>
      <DetachedShell
        ChatPanel={ChatPanel}
        ArtifactPanel={ArtifactWindowContent}
        CanvasPanel={CanvasPanel}
        DashboardPanel={DashboardPanel}
      />
      <ToastHost />
    </>
  );
}

// The small marks under messages: the channel a message came through, and the
// artifact chips a reply offers (open a link, an artifact, a page, or ask the
// cloud again).
import { ArrowUpRight, BarChart3, Eye, FileText, Folder, Link, Mic, Palette, type LucideIcon } from 'lucide-react';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { palette, withAlpha } from '../../../lib/kit';
import { requestArtifactWindowOpen } from '../../../lib/page/artifact-window';
import { openSafeLink, safeInternalPath } from '../../../lib/safe-links';
import type { ChatArtifact } from '../../../stores/chat-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { runArtifactCall } from '../api/feed-actions';

export function ChannelBadge({ channel }: { readonly channel: string | undefined }) {
  if (channel === 'telegram') {
    return (
      <span className="text-[9px] font-semibold" style={{ color: '#38bdf8' }} data-channel="telegram">
        TG
      </span>
    );
  }
  if (channel === 'voice') {
    return (
      <span aria-label="Spoken" title="Spoken aloud" style={{ color: palette.brainViolet }} data-channel="voice">
        <Mic size={10} aria-hidden="true" />
      </span>
    );
  }
  if (channel === 'dashboard') {
    return (
      <span className="text-[9px] font-semibold" style={{ color: '#fb923c' }} data-channel="dashboard">
        DB
      </span>
    );
  }
  return null;
}

const chipIcons: Readonly<Record<string, LucideIcon>> = {
  knowledge_entry: FileText,
  knowledge: FileText,
  dashboard: BarChart3,
  canvas: Palette,
  file: Folder,
  integration: Link,
  dispatch: ArrowUpRight,
  preview: Eye,
};

const isKnowledge = (artifact: ChatArtifact) => artifact.type === 'knowledge_entry' || artifact.type === 'knowledge';

const KNOWLEDGE_PATH = '/knowledge/';

function decodedOr(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

function ArtifactChip({ artifact, accent }: { readonly artifact: ChatArtifact; readonly accent: string }) {
  const [used, setUsed] = useState(false);
  const navigate = useNavigate();
  const openEntry = useSwarmStore((state) => state.openKnowledgeEntry);
  const target = artifact.action_target ?? '';
  const label = artifact.action_label ?? artifact.title ?? '';
  const color = isKnowledge(artifact) ? palette.accent : accent;
  const Icon = chipIcons[artifact.type ?? ''] ?? FileText;

  // True when the chip did something; a chip that did is used up.
  const perform = (): boolean => {
    switch (artifact.action_type) {
      case 'external_link':
        openSafeLink(target);
        return true;
      case 'artifact_window':
        requestArtifactWindowOpen({ artifactId: target });
        return true;
      case 'navigate': {
        const at = target.indexOf(KNOWLEDGE_PATH);
        if (at >= 0) {
          const id = target.slice(at + KNOWLEDGE_PATH.length).split(/[/?#]/)[0];
          if (!id) return false;
          openEntry(decodedOr(id));
          return true;
        }
        const path = safeInternalPath(target);
        if (path === null) return false;
        void navigate(path);
        return true;
      }
      case 'api_call':
        void runArtifactCall(target);
        return true;
      default:
        return false;
    }
  };
  const act = () => {
    if (used) return;
    if (artifact.action_type === 'api_call') setUsed(true);
    if (perform()) setUsed(true);
  };

  const text = used && artifact.action_type === 'api_call' ? (label.includes('Retry') ? 'Retrying...' : 'Done') : label;
  return (
    <button
      type="button"
      className="inline-flex cursor-pointer items-center gap-1 rounded-md px-2 py-0.5 text-[10px] transition-all duration-150 hover:-translate-y-px disabled:cursor-default disabled:opacity-50 disabled:hover:translate-y-0"
      style={{ color, border: `1px solid ${withAlpha(color, 0.35)}`, background: withAlpha(color, 0.08) }}
      onMouseEnter={(event) => (event.currentTarget.style.boxShadow = `0 0 10px ${withAlpha(color, 0.35)}`)}
      onMouseLeave={(event) => (event.currentTarget.style.boxShadow = 'none')}
      disabled={used}
      data-action-type={artifact.action_type}
      onClick={act}
    >
      <Icon size={11} aria-hidden="true" />
      <span>{text}</span>
      {artifact.action_type === 'external_link' && <span aria-hidden="true">↗</span>}
    </button>
  );
}

export function ArtifactChips({
  artifacts,
  accent,
}: {
  readonly artifacts: readonly ChatArtifact[] | undefined;
  readonly accent: string;
}) {
  if (!artifacts || artifacts.length === 0) return null;
  return (
    <div className="mt-1 flex flex-wrap gap-1.5" aria-label="Artifacts">
      {artifacts.map((artifact, index) => (
        <ArtifactChip
          key={`${artifact.action_type}:${artifact.action_target}:${index}`}
          artifact={artifact}
          accent={accent}
        />
      ))}
    </div>
  );
}

// How a row looks: its icon and colour, and its tooltip.
import { File, FileText, Folder, Image, Music, Video, type LucideIcon } from 'lucide-react';
import { palette } from '../../lib/kit';
import { memoryCategories } from '../../lib/memory/model';
import { formatSize, sourceLabel, type Category, type TreeNode } from './tree';

const KIND_ICONS: Readonly<Record<Category, LucideIcon>> = {
  document: FileText,
  image: Image,
  audio: Music,
  video: Video,
  file: File,
};

const KNOWLEDGE_COLOR = memoryCategories.find((category) => category.id === 'knowledge')?.color ?? palette.accent;

export function RowIcon({ node, size = 13 }: { readonly node: TreeNode; readonly size?: number }) {
  let Icon: LucideIcon = File;
  let color: string = palette.secondary;
  if (node.kind === 'folder') {
    Icon = node.category ? KIND_ICONS[node.category] : Folder;
    color = node.color ?? palette.secondary;
  } else if (node.kind === 'document') {
    Icon = FileText;
    color = KNOWLEDGE_COLOR;
  } else {
    Icon = KIND_ICONS[node.fileKind];
  }
  return <Icon size={size} color={color} aria-hidden="true" style={{ flexShrink: 0 }} />;
}

const grouped = new Intl.NumberFormat('en-US');

export function rowTooltip(node: TreeNode, trail: readonly string[]): string {
  let tip = node.name;
  if (node.kind === 'document' && node.words !== null) tip = `${node.name} · ${grouped.format(node.words)} words`;
  if (node.kind === 'file') tip = `${node.name} · ${sourceLabel(node.source)} · ${formatSize(node.sizeBytes)}`;
  return trail.length > 0 ? `${tip} · in ${trail.join(' › ')}` : tip;
}

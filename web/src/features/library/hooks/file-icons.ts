// Which icon a file gets, from its name's extension.
import {
  File,
  FileArchive,
  FileAudio,
  FileCode,
  FileImage,
  FileSpreadsheet,
  FileText,
  FileVideo,
  type LucideIcon,
} from 'lucide-react';

const BY_EXTENSION: ReadonlyArray<readonly [LucideIcon, readonly string[]]> = [
  [FileImage, ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'heic', 'bmp']],
  [FileText, ['txt', 'md', 'pdf', 'doc', 'docx', 'rtf', 'odt']],
  [FileSpreadsheet, ['csv', 'xls', 'xlsx', 'ods', 'tsv']],
  [FileCode, ['json', 'js', 'ts', 'py', 'html', 'css', 'xml', 'yaml', 'yml', 'sh']],
  [FileArchive, ['zip', 'tar', 'gz', 'tgz', 'rar', '7z']],
  [FileAudio, ['mp3', 'wav', 'm4a', 'ogg', 'flac']],
  [FileVideo, ['mp4', 'mov', 'webm', 'mkv', 'avi']],
];

export function fileIcon(name: string): LucideIcon {
  const dot = name.lastIndexOf('.');
  const extension = dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
  return BY_EXTENSION.find(([, extensions]) => extensions.includes(extension))?.[0] ?? File;
}

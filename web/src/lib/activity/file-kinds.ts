// A file name's icon kind and colour, by the text after its last ".".

export type FileKind = 'document' | 'presentation' | 'code' | 'spreadsheet' | 'image' | 'video' | 'audio' | 'file';

const KINDS: Readonly<Record<Exclude<FileKind, 'file'>, readonly string[]>> = {
  document: ['pdf', 'doc', 'docx', 'rtf'],
  presentation: ['pptx', 'ppt'],
  code: [
    'md',
    'txt',
    'log',
    'ini',
    'cfg',
    'py',
    'js',
    'ts',
    'tsx',
    'jsx',
    'html',
    'css',
    'scss',
    'json',
    'yaml',
    'yml',
    'xml',
    'sql',
    'sh',
    'bash',
    'go',
    'rs',
    'java',
    'kt',
    'swift',
    'rb',
    'php',
    'c',
    'cpp',
    'cs',
    'r',
    'lua',
    'vue',
    'svelte',
    'astro',
    'mdx',
    'toml',
    'env',
    'graphql',
  ],
  spreadsheet: ['csv', 'xls', 'xlsx', 'numbers', 'tsv'],
  image: ['png', 'jpg', 'jpeg', 'gif', 'svg', 'webp', 'bmp', 'ico'],
  video: ['mp4', 'mov', 'avi', 'mkv', 'webm'],
  audio: ['mp3', 'wav', 'aac', 'flac', 'ogg'],
};

const COLOURS: ReadonlyArray<readonly [string, readonly string[]]> = [
  ['#ef4444', ['pdf']],
  ['#4285F4', ['doc', 'docx', 'rtf']],
  ['#e8590c', ['pptx', 'ppt']],
  [
    '#a78bfa',
    [
      'md',
      'txt',
      'log',
      'py',
      'js',
      'ts',
      'tsx',
      'jsx',
      'html',
      'css',
      'json',
      'yaml',
      'yml',
      'xml',
      'sql',
      'sh',
      'go',
      'rs',
      'java',
      'swift',
      'rb',
      'php',
      'vue',
      'svelte',
      'toml',
      'graphql',
    ],
  ],
  ['#10b981', ['csv', 'xls', 'xlsx', 'numbers', 'tsv']],
  ['#f59e0b', ['png', 'jpg', 'jpeg', 'gif', 'svg', 'webp', 'bmp', 'mp4', 'mov', 'avi', 'mkv', 'webm']],
  ['#e91e63', ['mp3', 'wav', 'aac', 'flac']],
];

/** Every other extension, and none. */
export const DEFAULT_FILE_COLOUR = '#FF6D00';

/** The colours of where an item came from. */
export const SOURCE_COLOURS = { knowledge: '#FF6D00', integrations: '#4fc3f7' } as const;

const kindByExtension = new Map(
  Object.entries(KINDS).flatMap(([kind, extensions]) => extensions.map((ext) => [ext, kind as FileKind] as const)),
);
const colourByExtension = new Map(
  COLOURS.flatMap(([colour, extensions]) => extensions.map((ext) => [ext, colour] as const)),
);

/** The text after the last "." in lower case; empty without a ".". */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function fileKind(name: string): FileKind {
  return kindByExtension.get(fileExtension(name)) ?? 'file';
}

export function fileColour(name: string): string {
  return colourByExtension.get(fileExtension(name)) ?? DEFAULT_FILE_COLOUR;
}

// Which machine the interface runs on, and the words it uses for it. Inside
// the desktop shell the host answers; in a browser the user agent is the guess.
import { useEffect, useState } from 'react';
import { invokeNative, isDesktopShell } from '../native/native-call';

export type HostOs = 'macos' | 'windows' | 'linux' | 'unknown';

export interface HostPlatform {
  readonly os: HostOs;
  /** Empty when not known. */
  readonly arch: string;
}

/** The host's capabilities answer as it comes, with `os` normalised. */
export interface LocalCapabilities {
  readonly os: HostOs;
  readonly [field: string]: unknown;
}

export interface PlatformWords {
  readonly machine: string;
  readonly thisMachine: string;
  readonly thisMachineTitle: string;
  readonly settingsApp: string;
  readonly fileManager: string;
  readonly microphonePrivacyPath: string;
  readonly modKey: string;
  readonly claudeCodeInstall: string;
}

const macWords: PlatformWords = {
  machine: 'Mac',
  thisMachine: 'this Mac',
  thisMachineTitle: 'This Mac',
  settingsApp: 'System Settings',
  fileManager: 'Finder',
  microphonePrivacyPath: 'System Settings → Privacy & Security → Microphone',
  modKey: '⌘',
  claudeCodeInstall: 'brew install claude-code',
};

const vocabulary: Readonly<Record<HostOs, PlatformWords>> = {
  macos: macWords,
  unknown: macWords,
  windows: {
    machine: 'PC',
    thisMachine: 'this PC',
    thisMachineTitle: 'This PC',
    settingsApp: 'Windows Settings',
    fileManager: 'File Explorer',
    microphonePrivacyPath: 'Windows Settings → Privacy & security → Microphone',
    modKey: 'Ctrl',
    claudeCodeInstall: 'npm install -g @anthropic-ai/claude-code',
  },
  linux: {
    machine: 'computer',
    thisMachine: 'this computer',
    thisMachineTitle: 'This computer',
    settingsApp: 'Settings',
    fileManager: 'Files',
    microphonePrivacyPath: 'Settings → Privacy → Microphone',
    modKey: 'Ctrl',
    claudeCodeInstall: 'npm install -g @anthropic-ai/claude-code',
  },
};

export function osFromUserAgent(userAgent: string): HostOs {
  const ua = userAgent.toLowerCase();
  if (ua.includes('windows')) return 'windows';
  if (ua.includes('mac os') || ua.includes('macintosh')) return 'macos';
  if (ua.includes('linux') || ua.includes('x11')) return 'linux';
  return 'unknown';
}

export function normaliseOs(os: unknown): HostOs {
  return os === 'macos' || os === 'windows' || os === 'linux' ? os : 'unknown';
}

const pageUserAgent = () => (typeof navigator === 'undefined' ? '' : navigator.userAgent);

let lookedUpOs: HostOs | null = null;
let platformLookup: Promise<HostPlatform> | null = null;
let capabilitiesLookup: Promise<LocalCapabilities | null> | null = null;

async function lookUpPlatform(): Promise<HostPlatform> {
  let platform: HostPlatform = { os: osFromUserAgent(pageUserAgent()), arch: '' };
  if (isDesktopShell()) {
    try {
      const answer = await invokeNative<{ os?: unknown; arch?: unknown } | null>('host_platform');
      platform = { os: normaliseOs(answer?.os), arch: typeof answer?.arch === 'string' ? answer.arch : '' };
    } catch {
      // The user-agent guess stands.
    }
  }
  lookedUpOs = platform.os;
  return platform;
}

/** The host platform; the host is asked at most once per page load. Never rejects. */
export function getHostPlatform(): Promise<HostPlatform> {
  platformLookup ??= lookUpPlatform();
  return platformLookup;
}

/** The looked-up OS word, or the user-agent guess before the lookup has finished. */
export function currentOs(): HostOs {
  return lookedUpOs ?? osFromUserAgent(pageUserAgent());
}

/** Starts from `currentOs` and re-renders once with the looked-up word if it differs. */
export function useHostOs(): HostOs {
  const [os, setOs] = useState(currentOs);
  useEffect(() => {
    let live = true;
    void getHostPlatform().then((platform) => {
      if (live) setOs(platform.os);
    });
    return () => {
      live = false;
    };
  }, []);
  return os;
}

async function lookUpCapabilities(): Promise<LocalCapabilities | null> {
  if (!isDesktopShell()) return null;
  try {
    const answer = await invokeNative<Record<string, unknown> | null>('local_platform_capabilities');
    if (typeof answer !== 'object' || answer === null) return null;
    return { ...answer, os: normaliseOs(answer.os) };
  } catch {
    return null;
  }
}

/** The host's capabilities, or null outside the shell or when the host cannot say. Shared for the page's life. */
export function getLocalCapabilities(): Promise<LocalCapabilities | null> {
  capabilitiesLookup ??= lookUpCapabilities();
  return capabilitiesLookup;
}

/** Nothing until the answer arrives. */
export function useLocalCapabilities(): LocalCapabilities | null | undefined {
  const [capabilities, setCapabilities] = useState<LocalCapabilities | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    void getLocalCapabilities().then((answer) => {
      if (live) setCapabilities(answer);
    });
    return () => {
      live = false;
    };
  }, []);
  return capabilities;
}

export function platformWords(os: HostOs = currentOs()): PlatformWords {
  return vocabulary[os];
}

export function usePlatformWords(): PlatformWords {
  return platformWords(useHostOs());
}

/** The OS word as the cloud is told it. */
export function platformLabel(os: HostOs): string {
  return os === 'unknown' ? 'desktop' : os;
}

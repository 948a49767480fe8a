// The two test benches: each reads the agents' configuration as it opens.
import { useState } from 'react';
import { userMessage } from '../../../lib/cloud/api-error';
import { useAgentConfig, useVoices } from '../api/bench';
import { initialVoice } from '../hooks/bench-rules';
import { AgentSettingsPanel } from './agent-settings-panel';
import { SmsTestChat } from './sms-test-chat';
import { ToolActivityPanel } from './tool-activity-panel';
import { VoiceTestPanel } from './voice-test-panel';

const DEFAULT_AGENT_NAME = 'Phone Agent';

export function PhoneTestBench() {
  const config = useAgentConfig();
  const voices = useVoices();
  const [savedName, setSavedName] = useState<string | null>(null);
  const [chosenVoice, setChosenVoice] = useState<string | null>(null);
  const loaded = config.data ?? null;
  const voiceList = voices.data ?? [];
  // The saved voice is known once both reads are in.
  const settled = !config.isPending && !voices.isPending;
  const voiceId = chosenVoice ?? (settled ? initialVoice(voiceList, loaded) : null);
  const agentName = savedName ?? (loaded?.phone?.name || DEFAULT_AGENT_NAME);
  const failure = config.isError ? userMessage(config.error) : null;

  return (
    <div className="grid h-full min-h-0 grid-cols-[minmax(0,1fr)_minmax(0,1fr)] gap-4 overflow-y-auto p-6">
      <div className="flex flex-col gap-4">
        <VoiceTestPanel agentName={agentName} voices={voiceList} voiceId={voiceId} onVoice={setChosenVoice} />
        <AgentSettingsPanel channel="phone" config={config.data} failure={failure} onAgentName={setSavedName} />
      </div>
      <ToolActivityPanel />
    </div>
  );
}

export function SmsTestBench() {
  const config = useAgentConfig();
  const failure = config.isError ? userMessage(config.error) : null;
  return (
    <div className="grid h-full min-h-0 grid-cols-[minmax(0,1fr)_minmax(0,1fr)] gap-4 overflow-y-auto p-6">
      <div className="flex flex-col gap-4">
        <SmsTestChat />
        <AgentSettingsPanel channel="sms" config={config.data} failure={failure} />
      </div>
      <ToolActivityPanel />
    </div>
  );
}

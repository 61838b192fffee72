import { useEffect, useState } from 'react';
import { appDataDir, invoke } from '../bridge';
import { LogViewer } from '../components/LogViewer';
import { maker } from '../maker';
import { isAccountId, isSubscriptionAddress } from '../patterns';
import { DELETED_ALERT, INVALID_ALERT, NOT_SAVED_ALERT, SAVED_ALERT, VERSION } from './settings-texts';

const TABS = ['Settings', 'Logs', 'Info'] as const;
type Tab = (typeof TABS)[number];

function isText(value: unknown): value is string {
  return typeof value === 'string';
}

function asLinks(answer: unknown): string[] {
  return Array.isArray(answer) ? answer.filter(isText) : [];
}

// Returns whether "Save" may hand the text to the back end: an address or a bare account id, as typed.
export function isSavableSubscription(text: string): boolean {
  return isSubscriptionAddress(text) || isAccountId(text);
}

export function SettingsScreen() {
  const [tab, setTab] = useState<Tab>('Settings');
  const [logs, setLogs] = useState('');
  const [dataDir, setDataDir] = useState('/');
  const [storedSub, setStoredSub] = useState('');
  const [editing, setEditing] = useState(false);
  const [editorText, setEditorText] = useState('');
  const [newLink, setNewLink] = useState('/');
  const [links, setLinks] = useState<string[]>([]);

  const readLogs = () => {
    invoke('get_logs').then((text) => {
      if (isText(text)) setLogs(text);
    }, ignore);
  };

  const readLinks = () => invoke('get_manual_servers').then((answer) => setLinks(asLinks(answer)));

  useEffect(() => {
    readLogs();
    invoke('get_sub').then((sub) => {
      if (isText(sub)) setStoredSub(sub);
    }, ignore);
    appDataDir().then(setDataDir, ignore);
    readLinks().catch(ignore);
  }, []);

  // A text that is neither an address nor an account id is refused before anything is cleared, so a
  // typing mistake cannot wipe the subscription that is in use.
  const save = async () => {
    if (!isSavableSubscription(editorText)) {
      window.alert(INVALID_ALERT);
      return;
    }
    try {
      await invoke('clear');
    } catch {
      return;
    }
    let saved: boolean;
    try {
      saved = (await invoke('add_sub', { sub: editorText.trim() })) === true;
    } catch {
      saved = false;
    }
    window.alert(saved ? SAVED_ALERT : NOT_SAVED_ALERT);
  };

  const add = () => {
    invoke('add_server', { s: newLink }).catch(ignore);
  };

  const remove = async (position: number) => {
    try {
      await invoke('delete_manual_server', { server: position });
    } catch {
      return;
    }
    window.alert(DELETED_ALERT);
    await readLinks().catch(ignore);
  };

  return (
    <div className="screen settings-screen">
      <div className="tabs" role="tablist">
        {TABS.map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={tab === name}
            className={tab === name ? 'tab active' : 'tab'}
            onClick={() => setTab(name)}
          >
            {name}
          </button>
        ))}
      </div>
      {tab === 'Settings' && (
        <section className="tab-panel">
          <h2>Settings</h2>
          <p>
            App Folder: <b>{dataDir}</b>
          </p>
          <h3>Subscription</h3>
          {storedSub.startsWith('http') ? <p><i>{storedSub}</i></p> : <p>Manual Subscription</p>}
          {editing ? (
            <div className="field-row">
              <input
                type="text"
                aria-label="New subscription"
                placeholder={maker.accountPlaceholder}
                value={editorText}
                onChange={(event) => setEditorText(event.target.value)}
              />
              <button type="button" onClick={() => void save()}>
                Save
              </button>
            </div>
          ) : (
            <button type="button" onClick={() => setEditing(true)}>
              Edit
            </button>
          )}
          <h3>Add a new server</h3>
          <div className="field-row">
            <input
              type="text"
              aria-label="New server link"
              placeholder={maker.linkPlaceholder}
              value={newLink}
              onChange={(event) => setNewLink(event.target.value)}
            />
            <button type="button" onClick={add}>
              Add
            </button>
          </div>
          <h3>Manual Servers</h3>
          {links.length === 0 ? (
            <p>
              <i>No servers added</i>
            </p>
          ) : (
            <ul className="manual-links">
              {links.map((link, position) => (
                <li key={`${position}:${link}`}>
                  <span className="link-text">{link}</span>
                  <button type="button" className="danger" onClick={() => void remove(position)}>
                    Delete
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
      )}
      {tab === 'Logs' && (
        <section className="tab-panel logs">
          <LogViewer text={logs} />
          <button type="button" className="reload-logs" aria-label="Reload logs" onClick={readLogs}>
            ⟳
          </button>
        </section>
      )}
      {tab === 'Info' && (
        <section className="tab-panel">
          <h2>Version {VERSION}</h2>
        </section>
      )}
    </div>
  );
}

function ignore(): void {}

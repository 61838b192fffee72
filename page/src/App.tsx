import { Route, Routes } from 'react-router-dom';
import { EntryScreen } from './screens/EntryScreen';
import { MainScreen } from './screens/MainScreen';
import { SettingsScreen } from './screens/SettingsScreen';

export function App() {
  return (
    <Routes>
      <Route path="/" element={<EntryScreen />} />
      <Route path="/home" element={<MainScreen />} />
      <Route path="/settings" element={<SettingsScreen />} />
    </Routes>
  );
}
